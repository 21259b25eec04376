#include "commands.h"

#include <iostream>

void AddGameOptions(CLI::App& app, GameOptions& options) {
  app.add_flag("--headless", options.headless, "Run without a window");
  app.add_option("--data-dir", options.dataDir, "Folder of the save and caches");
  app.add_option("--seconds", options.seconds, "Headless: simulated seconds to run");
  app.add_option("--console", options.console, "Debug console line to run after start-up");
  app.add_flag("--offline", options.offline, "Behave as if there were no network");
}

int RunGame(const GameOptions&) {
  std::cout << "printer-idle " << PI_VERSION << ": the game loop has not landed yet.\n";
  return 0;
}
