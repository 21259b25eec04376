// `printer-idle config dump|check|panels|encrypt|decrypt`: the live-ops tools for configuration
// texts. dump, check and panels parse FILE ("-" for stdin) as the game does, under the platform
// word and application version given, and print the parser's messages on stderr as the log's
// console shows them ("[error] TEXT", "[warning] TEXT") and nothing else there; the exit status
// is 1 when an error was reported. encrypt and decrypt apply the cache cipher; a failure leaves
// OUT untouched.
#include "commands.h"

#include "base/number_text.h"
#include "config/config_cipher.h"
#include "config/config_manager.h"
#include "config/reflection_patcher.h"
#include "platform/engine/log.h"
#include "platform/files.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// The bytes of [path], "-" for stdin. Throws std::runtime_error naming the file.
std::string ReadInput(const std::string& path) {
  if (path == "-") {
    std::ostringstream buffer;
    buffer << std::cin.rdbuf();
    return buffer.str();
  }
  try {
    return platform::Files::ReadFile(path);
  } catch (const std::exception&) {
    throw std::runtime_error("Cannot read " + path);
  }
}

void WriteOutput(const std::string& path, const std::string& bytes) {
  if (path == "-") {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return;
  }
  try {
    platform::Files::WriteFile(path, bytes);
  } catch (const std::exception&) {
    throw std::runtime_error("Cannot write " + path);
  }
}

// check, dump and panels: [action] says what to print after the parser's messages.
int ParseFile(ConfigAction action, const ConfigCommandOptions& o) {
  engine::Log::SetConsoleEnabled(false);
  bool ended = false;
  std::vector<engine::LogLine> lines;
  {
    engine::LogCapture capture;
    try {
      std::string text = ConfigManager::Utf8Text(ReadInput(o.file));
      ConfigManager::SetFilterTarget(o.platformWord, o.appVersion);
      ConfigManager::ParseConfig(text);
    } catch (const std::exception& e) {
      engine::Log::Error(e.what());
      ended = true;
    }
    lines = capture.Lines();
  }
  engine::Log::SetConsoleEnabled(true);

  bool error = ended;
  for (const engine::LogLine& line : lines) {
    if (line.level == engine::LogLevel::Warning) {
      std::fprintf(stderr, "[warning] %s\n", line.text.c_str());
    } else if (line.level == engine::LogLevel::Error || line.level == engine::LogLevel::Exception) {
      std::fprintf(stderr, "[error] %s\n", line.text.c_str());
      error = true;
    }
  }
  if (!ended && action == ConfigAction::Dump) {
    std::string dump = ConfigManager::DumpConfigText(true, o.expand);
    std::fwrite(dump.data(), 1, dump.size(), stdout);
  } else if (!ended && action == ConfigAction::Panels) {
    for (const auto& panel : ConfigManager::Panels())
      std::printf("%s\t%s\n", panel->Name.c_str(), base::FormatRoundTripFloat(panel->Odds).c_str());
  }
  return error ? 1 : 0;
}

int Cipher(bool encrypt, const ConfigCommandOptions& o) {
  try {
    std::string input = ReadInput(o.in);
    std::string output = encrypt ? ConfigManager::Encrypt(input) : ConfigManager::Decrypt(input);
    WriteOutput(o.out, output);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[error] %s\n", e.what());
    return 1;
  }
}

}  // namespace

int RunConfigCommand(ConfigAction action, const ConfigCommandOptions& options) {
  if (action == ConfigAction::Encrypt || action == ConfigAction::Decrypt)
    return Cipher(action == ConfigAction::Encrypt, options);
  return ParseFile(action, options);
}
