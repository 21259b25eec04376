// The options of `printer-idle config ...` (the work is in config_command.cpp).
#include "commands.h"

#include "platform/app_info.h"

// Each callback runs inside app.parse, so exitCode already holds the command's status when main
// reads it. Left at main's initial -1, it would send the run on to the game or the window. It is
// captured by reference and must outlive parsing.
void AddConfigCommands(CLI::App& app, int& exitCode) {
  // Static because CLI11 keeps references to these fields and writes them after this function has
  // returned.
  static ConfigCommandOptions o;
  // Set before the option is added, since capture_default_str copies the value held at that moment
  // into the help text.
  o.platformWord = platform::AppInfo().PlatformWord();
  CLI::App* config = app.add_subcommand("config", "Check, dump and cipher configuration texts");
  RequireOneSubcommand(config);
  // Belongs to the group, so it goes before the subcommand word: `config --platform X check FILE`.
  config->add_option("--platform", o.platformWord, "Platform word of the panel and set filters")
      ->capture_default_str();
  config->add_option("--app-version", o.appVersion, "Application version of the panel filters")
      ->capture_default_str();

  CLI::App* dump = config->add_subcommand("dump", "Print the parsed configuration, all panels");
  dump->add_flag("--expand", o.expand, "Show each patch as the code it compiles to");
  dump->add_option("FILE", o.file, "Configuration text, - for stdin")->required();
  dump->callback([&exitCode] { exitCode = RunConfigCommand(ConfigAction::Dump, o); });

  CLI::App* check = config->add_subcommand("check", "Parse and report problems only");
  check->add_option("FILE", o.file, "Configuration text, - for stdin")->required();
  check->callback([&exitCode] { exitCode = RunConfigCommand(ConfigAction::Check, o); });

  CLI::App* panels = config->add_subcommand("panels", "List the panels with their odds");
  panels->add_option("FILE", o.file, "Configuration text, - for stdin")->required();
  panels->callback([&exitCode] { exitCode = RunConfigCommand(ConfigAction::Panels, o); });

  CLI::App* encrypt = config->add_subcommand("encrypt", "Cipher a text as the cache is ciphered");
  // Positionals fill in the order they are added: `encrypt a b` reads a and writes b.
  encrypt->add_option("IN", o.in, "Plain text, - for stdin")->required();
  encrypt->add_option("OUT", o.out, "Ciphered file, - for stdout")->required();
  encrypt->callback([&exitCode] { exitCode = RunConfigCommand(ConfigAction::Encrypt, o); });

  CLI::App* decrypt = config->add_subcommand("decrypt", "Decipher a cache or .bin file");
  decrypt->add_option("IN", o.in, "Ciphered file, - for stdin")->required();
  decrypt->add_option("OUT", o.out, "Plain text, - for stdout")->required();
  decrypt->callback([&exitCode] { exitCode = RunConfigCommand(ConfigAction::Decrypt, o); });
}
