// The options of `printer-idle simulate` (the work is in simulate_command.cpp).
#include "commands.h"

// Registers the subcommand but runs nothing itself: CLI11 fills the bound variables and calls the
// callback while the caller parses, after this function has returned. That is why o, days, hours
// and the two option pointers are static, and why exitCode must outlive the parse.
void AddSimulateCommands(CLI::App& app, int& exitCode) {
  static SimulateOptions o;
  CLI::App* sim = app.add_subcommand(
      "simulate",
      "Simulate days of play under a scripted player; write a timeline, a summary "
      "and a chart");
  static double days = 1, hours = 0;
  static CLI::Option* daysOption =
      sim->add_option("--days", days, "Simulated days")->capture_default_str();
  static CLI::Option* hoursOption =
      sim->add_option("--hours", hours, "Simulated hours, instead of days")->excludes(daysOption);
  sim->add_option("--player", o.player, "Stand-in player: idle, active or engaged")
      ->check(CLI::IsMember({"idle", "active", "engaged"}))
      ->capture_default_str();
  sim->add_option("--seed", o.seed, "Seed of the game's random draws")->capture_default_str();
  sim->add_option("--save", o.save, "Start from this save (copied, never changed)")
      ->check(CLI::ExistingFile);
  sim->add_option("--out", o.out, "Folder for timeline.csv, summary.json, chart.png and chart.svg")
      ->capture_default_str();
  sim->add_flag("--verbose", o.verbose, "Show the game's log on stderr");
  sim->add_option("--config", o.config, "Configuration text played as if just downloaded")
      ->check(CLI::ExistingFile);
  CLI::Option* panel = sim->add_option("--panel", o.panel, "The A/B panel the save holds");
  sim->add_flag("--all-panels", o.allPanels,
                "Every panel of --config, each in its own process, into OUT/PANEL, with a "
                "combined chart and table")
      ->excludes(panel);
  sim->add_option("--jobs", o.jobs, "Panels simulated at once (default: the core count)")
      ->check(CLI::Range(1, 256));
  // The empty group hides the flag from --help; RunAllPanels passes it to its children, which all
  // share one stderr.
  sim->add_flag("--quiet", o.quiet, "No progress bar")->group("");
  sim->callback([&exitCode] {
    // Copied only when given, so RunAllPanels forwards just what the user typed: --hours 36 fills
    // o.hours alone and becomes 36 * 3600 = 129600 s, while with neither option RequestedSeconds
    // falls back to one day.
    if (daysOption->count() > 0) o.days = days;
    if (hoursOption->count() > 0) o.hours = hours;
    exitCode = RunSimulate(o);
  });
}
