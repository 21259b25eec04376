// printer-idle: the game's executables. Every command runs headless unless it opens the window.
// The same main serves the four programs (commands.h); only the commands linked differ.
#include "commands.h"
#include "hand_off.h"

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
  int status = commandExit;
  if (status < 0)
    status = !window.screenshot.empty() || !game.headless ? RunWindow(game, window) : RunGame(game);
  if (std::optional<Program> program = NeededProgram()) return HandOff(*program, argv);
  return status;
}
