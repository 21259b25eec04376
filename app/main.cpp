// printer-idle: the game's executable. Every command runs headless unless it opens the window.
#include "commands.h"

int main(int argc, char** argv) {
  CLI::App app{"printer-idle: an idle game about 3D printers"};
  app.set_version_flag("--version", std::string("printer-idle ") + PI_VERSION);
  app.require_subcommand(0, 1);

  GameOptions game;
  AddGameOptions(app, game);
  WindowCommandOptions window;
  AddWindowOptions(app, window);
  int commandExit = -1;
  AddScriptCommands(app, commandExit);
  AddSaveCommands(app, commandExit);
  AddConfigCommands(app, commandExit);
  AddSimulateCommands(app, commandExit);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end here with 0; every usage error (CLI11 prints its message,
    // naming the option) is status 2.
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (commandExit >= 0) return commandExit;
  if (!window.screenshot.empty() || !game.headless) return RunWindow(game, window);
  return RunGame(game);
}
