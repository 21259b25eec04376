#include "commands.h"

#include "config/config_cipher.h"
#include "game/headless_game.h"
#include "platform/engine/log.h"
#include "platform/files.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>

void AddGameOptions(CLI::App& app, GameOptions& options) {
  app.add_flag("--headless", options.headless, "Run without a window");
  app.add_option("--data-dir", options.dataDir, "Folder of the save and caches");
  app.add_option("--seconds", options.seconds, "Headless: simulated seconds to run");
  app.add_option("--console", options.console, "Debug console line to run after start-up");
  app.add_flag("--offline", options.offline, "Behave as if there were no network");
  app.add_option("--config", options.configFile,
                 "Headless: configuration text used as if just downloaded (- for stdin); the "
                 "cache is neither read nor written");
  app.add_option("--config-url", options.configUrl, "Headless: address of the configuration");
  app.add_option("--panel", options.panel, "Headless: A/B panel the save holds at start");
}

// The shipped text resources: $PRINTER_IDLE_ASSETS when set, else the checkout's assets/ (the
// game runs from its build tree), else ./assets.
std::filesystem::path AssetsDirectory() {
  if (const char* env = std::getenv("PRINTER_IDLE_ASSETS"); env != nullptr && *env != '\0')
    return env;
  const std::filesystem::path checkout = std::filesystem::path(PI_SOURCE_DIR) / "assets";
  std::error_code ec;
  if (std::filesystem::is_directory(checkout, ec)) return checkout;
  return "assets";
}

// The configuration options of the headless game; false (with a message) when they cannot be
// used: an unreadable --config file, or cipher settings of the wrong form.
bool ApplyConfigOptions(const GameOptions& options, HeadlessGameOptions& headless) {
  if (std::optional<std::string> problem = ConfigCipher::CheckSettings()) {
    std::cerr << *problem << "\n";
    return false;
  }
  if (!options.configFile.empty()) {
    try {
      if (options.configFile == "-") {
        std::ostringstream text;
        text << std::cin.rdbuf();
        headless.configText = text.str();
      } else {
        headless.configText = platform::Files::ReadFile(options.configFile);
      }
    } catch (const std::exception&) {
      std::cerr << "Cannot read " << options.configFile << "\n";
      return false;
    }
  }
  if (!options.configUrl.empty()) headless.configUrl = options.configUrl;
  if (!options.panel.empty()) headless.panel = options.panel;
  return true;
}

int RunGame(const GameOptions& options) {
  if (!options.headless) {
    std::cout << "printer-idle " << PI_VERSION
              << ": the window is not built yet; run with --headless.\n";
    return 0;
  }
  if (options.seconds < 0) {
    std::cerr << "--seconds must not be negative\n";
    return 2;
  }
  // The summary is the one line on stdout; the log goes to stderr.
  HeadlessGameOptions headless;
  headless.dataDir = options.dataDir;
  headless.offline = options.offline;
  headless.resourceRoot = AssetsDirectory();
  headless.console = options.console;
  if (!ApplyConfigOptions(options, headless)) return 1;
  HeadlessGame game(std::move(headless));
  game.Boot();
  game.RunSeconds(options.seconds);
  game.Pause();
  std::cout << game.Summary() << std::endl;
  return 0;
}
