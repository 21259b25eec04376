// The configuration parser, fed any bytes a download or a damaged cache might hold: parse, dump
// the result, and parse the dump again. The parser reports bad lines as log errors (and ends on
// a bad version text with ConfigParseError, as the game expects); only a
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
  // The game reads every configuration through the same UTF-8 decoding first.
  std::string text =
      ConfigManager::Utf8Text(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    ConfigManager::ParseConfig(text);
    std::string dump = ConfigManager::DumpConfigText(true);
    ConfigManager::ParseConfig(dump);
    ConfigManager::DumpConfigText(true, true);
  } catch (const ConfigParseError&) {
    // A version text that does not parse ends the parse: the game logs it and goes on.
  }
  return 0;
}
