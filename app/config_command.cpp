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
#include "platform/app_info.h"
#include "platform/engine/log.h"
#include "platform/files.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

struct ConfigCommandOptions {
  std::string platformWord = platform::AppInfo().PlatformWord();
  std::string appVersion = PI_VERSION;
  bool expand = false;
  std::string file;
  std::string in;
  std::string out;
};

ConfigCommandOptions& Options() {
  static ConfigCommandOptions options;
  return options;
}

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

enum class ParseOutput { Nothing, Dump, Panels };

int ParseFile(ParseOutput output) {
  const ConfigCommandOptions& o = Options();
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
  if (!ended && output == ParseOutput::Dump) {
    std::string dump = ConfigManager::DumpConfigText(true, o.expand);
    std::fwrite(dump.data(), 1, dump.size(), stdout);
  } else if (!ended && output == ParseOutput::Panels) {
    for (const auto& panel : ConfigManager::Panels())
      std::printf("%s\t%s\n", panel->Name.c_str(), base::FormatRoundTripFloat(panel->Odds).c_str());
  }
  return error ? 1 : 0;
}

int Cipher(bool encrypt) {
  const ConfigCommandOptions& o = Options();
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

void AddConfigCommands(CLI::App& app, int& exitCode) {
  ConfigCommandOptions& o = Options();
  CLI::App* config = app.add_subcommand("config", "Check, dump and cipher configuration texts");
  config->require_subcommand(1);
  config->add_option("--platform", o.platformWord, "Platform word of the panel and set filters")
      ->capture_default_str();
  config->add_option("--app-version", o.appVersion, "Application version of the panel filters")
      ->capture_default_str();

  CLI::App* dump = config->add_subcommand("dump", "Print the parsed configuration, all panels");
  dump->add_flag("--expand", o.expand, "Show each patch as the code it compiles to");
  dump->add_option("FILE", o.file, "Configuration text, - for stdin")->required();
  dump->callback([&exitCode] { exitCode = ParseFile(ParseOutput::Dump); });

  CLI::App* check = config->add_subcommand("check", "Parse and report problems only");
  check->add_option("FILE", o.file, "Configuration text, - for stdin")->required();
  check->callback([&exitCode] { exitCode = ParseFile(ParseOutput::Nothing); });

  CLI::App* panels = config->add_subcommand("panels", "List the panels with their odds");
  panels->add_option("FILE", o.file, "Configuration text, - for stdin")->required();
  panels->callback([&exitCode] { exitCode = ParseFile(ParseOutput::Panels); });

  CLI::App* encrypt = config->add_subcommand("encrypt", "Cipher a text as the cache is ciphered");
  encrypt->add_option("IN", o.in, "Plain text, - for stdin")->required();
  encrypt->add_option("OUT", o.out, "Ciphered file, - for stdout")->required();
  encrypt->callback([&exitCode] { exitCode = Cipher(true); });

  CLI::App* decrypt = config->add_subcommand("decrypt", "Decipher a cache or .bin file");
  decrypt->add_option("IN", o.in, "Ciphered file, - for stdin")->required();
  decrypt->add_option("OUT", o.out, "Plain text, - for stdout")->required();
  decrypt->callback([&exitCode] { exitCode = Cipher(false); });
}
