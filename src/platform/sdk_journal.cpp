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
  // Replacement of invalid UTF-8 keeps one odd event name from losing the line.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (http_ && !collectorUrl_.empty()) {
    http_->Post(collectorUrl_, text, {{"Content-Type", "application/json"}}, 5,
                [](const HttpResponse& r) {
                  if (!r.ok)
                    engine::Log::Warning("SDK event not posted to the collector: {}", r.error);
                });
  }
  try {
    files_->AppendData(kFileName, text + "\n");
  } catch (const std::exception& e) {
    engine::Log::Warning("SDK journal not written: {}", e.what());
  }
}

void SdkJournal::SetCollector(std::shared_ptr<HttpClient> http, std::string url) {
  http_ = std::move(http);
  collectorUrl_ = std::move(url);
}

}  // namespace platform
