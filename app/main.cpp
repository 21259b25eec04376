// printer-idle: the game's executable. Every command runs headless unless it opens the window.
#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv) {
  CLI::App app{"printer-idle: an idle game about 3D printers"};
  app.set_version_flag("--version", std::string("printer-idle ") + PI_VERSION);
  app.require_subcommand(0, 1);
  CLI11_PARSE(app, argc, argv);
  std::cout << "printer-idle " << PI_VERSION << ": the window is not built yet.\n";
  return 0;
}
