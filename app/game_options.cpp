// The options of the game itself (the work is in game_command.cpp and window_command.cpp).
#include "commands.h"

#include <cmath>
#include <exception>
#include <string>

namespace {

// Seconds of simulation: a finite number, zero or more ("nan", "inf" and "-1" are refused).
const CLI::Validator kFiniteSeconds(
    [](std::string& text) -> std::string {
      double value = 0;
      try {
        // stod stops at the first character it cannot use, so the count must reach the end of the
        // text: "5s" converts to 5 with 1 of 2 characters used and is refused.
        size_t used = 0;
        value = std::stod(text, &used);
        if (used != text.size()) return "Value " + text + " is not a number of seconds";
      } catch (const std::exception&) {
        // stod throws for text without a number, such as "abc", and for one out of range, such as
        // "1e999"; both get this message.
        return "Value " + text + " is not a number of seconds";
      }
      // stod accepts "nan" and "inf", and NaN < 0 is false, so the sign test alone would let NaN
      // through.
      if (!std::isfinite(value) || value < 0)
        return "Value " + text + " must be a finite number of seconds, 0 or more";
      // An empty string tells CLI11 that the value is accepted.
      return {};
    },
    "SECONDS>=0");

}  // namespace

// CLI11 keeps references to the fields of options, so the caller's object must outlive parsing.
void AddGameOptions(CLI::App& app, GameOptions& options) {
  CLI::Option* headless = app.add_flag("--headless", options.headless, "Run without a window");
  app.add_option("--data-dir", options.dataDir,
                 "Folder of the save and caches (default: $XDG_DATA_HOME/printer-idle; with "
                 "--headless, a new temporary folder, so a simulation never touches the "
                 "player's save)");
  app.add_option("--seconds", options.seconds, "Simulated seconds to run")
      ->check(kFiniteSeconds)
      ->needs(headless)
      ->capture_default_str();
  // A vector option takes several values and may be repeated; a console line with spaces needs
  // shell quotes, or each word becomes an entry of its own.
  app.add_option("--console", options.console, "Debug console line to run after start-up")
      ->needs(headless);
  app.add_flag("--offline", options.offline, "Behave as if there were no network");
  // The path is not checked while parsing; ApplyConfigOptions reads it later and returns 2 when it
  // cannot.
  app.add_option("--config", options.configFile,
                 "Configuration text used as if just downloaded (- for stdin); the cache is "
                 "neither read nor written")
      ->needs(headless);
  app.add_option("--config-url", options.configUrl, "Address of the configuration")
      ->needs(headless);
  app.add_option("--panel", options.panel, "A/B panel the save holds at start")->needs(headless);
  app.add_option("--time-source", options.timeSources,
                 "Measure trusted time from this address (repeatable; default: the simulated "
                 "clock)")
      ->needs(headless);
  app.add_flag("--notify", options.notify,
               "Show due notifications through the desktop's notification service (default: log "
               "them)")
      ->needs(headless);
}
