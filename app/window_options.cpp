// The options of the window and of `--screenshot` (the work is in window_command.cpp).
#include "commands.h"

void AddWindowOptions(CLI::App& app, WindowCommandOptions& options) {
  CLI::Option* screenshot = app.add_option(
      "--screenshot", options.screenshot,
      "Run --seconds of the game as --headless does, draw one frame off-screen into this PNG, "
      "exit");
  app.add_option("--size", options.size, "Screenshot size in pixels, WxH")
      ->default_str("1080x1920");
  // A screenshot simulates like --headless, so the simulation's options serve it too.
  CLI::Option* headless = app.get_option("--headless");
  CLI::Option* seconds = app.get_option("--seconds");
  CLI::Option* console = app.get_option("--console");
  seconds->remove_needs(headless);
  console->remove_needs(headless);
  app.parse_complete_callback([screenshot, headless, seconds, console] {
    if (screenshot->count() > 0 || headless->count() > 0) return;
    for (CLI::Option* o : {seconds, console})
      if (o->count() > 0) throw CLI::RequiresError(o->get_name(), headless->get_name());
  });
}
