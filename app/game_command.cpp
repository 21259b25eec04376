#include "commands.h"

#include "game/headless_game.h"
#include "game/printer_scene_builder.h"
#include "game/scene_data.h"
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
  HeadlessGame game(std::move(headless));
  try {
    game.Boot();
  } catch (const NoPrintableModel& e) {
    std::cerr << e.what() << "\n";  // each bad model file was logged with its fault
    return 2;
  } catch (const ContentError& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  game.RunSeconds(options.seconds);
  game.Pause();
  std::cout << game.Summary() << std::endl;
  return 0;
}
