// One JSON line per SDK call, appended so that a crash loses at most the line being written.
#include "platform/sdk_journal.h"

#include "platform/clock.h"
#include "platform/engine/log.h"

namespace platform {

SdkJournal::SdkJournal(std::shared_ptr<Files> files) : files_(std::move(files)) {}

void SdkJournal::Append(std::string_view sdk, std::string_view call, nlohmann::json fields) {
  nlohmann::json line = nlohmann::json::object();
  line["sdk"] = sdk;
  line["call"] = call;
  line["time"] = Clock::Instance().UtcNow().ToIsoString();
  if (fields.is_object())
    for (auto& [key, value] : fields.items()) line[key] = value;
  try {
    // Replacement of invalid UTF-8 keeps one odd event name from losing the line.
    files_->AppendData(kFileName, line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  } catch (const std::exception& e) {
    engine::Log::Warning("SDK journal not written: {}", e.what());
  }
}

}  // namespace platform
