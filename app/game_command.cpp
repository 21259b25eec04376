#include "commands.h"

#include "game/headless_game.h"
#include "platform/engine/log.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

void AddGameOptions(CLI::App& app, GameOptions& options) {
  app.add_flag("--headless", options.headless, "Run without a window");
  app.add_option("--data-dir", options.dataDir, "Folder of the save and caches");
  app.add_option("--seconds", options.seconds, "Headless: simulated seconds to run");
  app.add_option("--console", options.console, "Debug console line to run after start-up");
  app.add_flag("--offline", options.offline, "Behave as if there were no network");
  app.add_option("--time-source", options.timeSources,
                 "Headless: measure trusted time from this address (repeatable; default: the "
                 "simulated clock)");
  app.add_flag("--notify", options.notify,
               "Show due notifications through the desktop's notification service (default: log "
               "them)");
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
  headless.timeSources = options.timeSources;
  headless.notify = options.notify;
  HeadlessGame game(std::move(headless));
  game.Boot();
  game.RunSeconds(options.seconds);
  game.Pause();
  std::cout << game.Summary() << std::endl;
  return 0;
}
