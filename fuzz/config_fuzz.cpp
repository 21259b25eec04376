// The configuration parser, fed any bytes a download or a damaged cache might hold: parse, dump
// the result, and parse the dump again. The parser reports bad lines as log errors; only a
// crash, a sanitizer report, a hang or runaway memory is a finding.
#include "config/config_manager.h"
#include "platform/engine/log.h"

#include <cstdint>
#include <string>

namespace {
struct Quiet {
  Quiet() { engine::Log::SetConsoleEnabled(false); }
} quiet;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ConfigManager::ParseConfig(text);
  std::string dump = ConfigManager::DumpConfigText(true);
  ConfigManager::ParseConfig(dump);
  ConfigManager::DumpConfigText(true, true);
  return 0;
}
