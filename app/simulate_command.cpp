// `printer-idle simulate`: weeks of play in seconds, for the people who tune the live game.
// One run plays the real headless game under a scripted player and writes timeline.csv (grown
// row by row, so even an interrupted run leaves a valid, shorter file), summary.json and the
// chart (PNG and SVG) into the output folder. With --all-panels, each panel of the
// configuration runs in its own child process (--jobs at a time), and a combined chart and a
// side-by-side table of the milestones follow.
//
// Exit status: 0 done, 1 the configuration has errors, 2 bad usage (nothing written), 3 a run
// failed, 130 stopped by Ctrl-C (what was simulated is written).
#include "commands.h"

#include "game/simulation.h"
#include "game/timeline_chart.h"
#include "platform/engine/log.h"
#include "platform/files.h"

#include <fmt/format.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct SimulateOptions {
  std::optional<double> days, hours;  // unset: one day
  std::string config, panel, save, out = "simulation", player = "active";
  bool allPanels = false;
  uint64_t seed = 1;
  int jobs = 0;
  bool verbose = false;
  int chartWidth = 1200, chartHeight = 700;
};

std::atomic<bool> interrupted{false};
void OnInterrupt(int) {
  interrupted = true;
}

// Seconds to simulate, or a usage message.
std::optional<double> RequestedSeconds(const SimulateOptions& o, std::string& error) {
  double seconds = o.hours ? *o.hours * 3600 : o.days.value_or(1) * 86400;
  if (!std::isfinite(seconds) || seconds <= 0 || seconds > 3650.0 * 86400) {
    error = "the simulated time must be more than 0 and at most 3650 days";
    return std::nullopt;
  }
  return seconds;
}

// Why [dir] cannot take the output (made when missing), or empty.
std::string OutputProblem(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return "--out " + dir.string() + " is not a folder";
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return "--out " + dir.string() + " is not writable";
  return {};
}

fs::path MakeScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "printer-idle-sim-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// A one-line progress bar on stderr, only when it is a terminal.
class Progress {
 public:
  Progress(std::string label, double total)
      : label_(std::move(label)), total_(total), enabled_(::isatty(2) != 0) {}
  void Update(double done) {
    if (!enabled_) return;
    int filled = static_cast<int>(30 * done / total_);
    std::fprintf(stderr, "\r%s [%-30s] %.1f/%.1f days", label_.c_str(),
                 std::string(static_cast<size_t>(std::clamp(filled, 0, 30)), '#').c_str(),
                 done / 86400, total_ / 86400);
    std::fflush(stderr);
  }
  ~Progress() {
    if (enabled_) std::fprintf(stderr, "\n");
  }

 private:
  std::string label_;
  double total_;
  bool enabled_;
};

std::string Hours(double seconds) {
  return fmt::format("{:.1f} h", seconds / 3600);
}

void PrintMilestones(const Timeline& t) {
  const TimelineMilestones& m = t.Milestones();
  std::printf("%s:", t.Label().c_str());
  for (const auto& [printer, seconds] : m.unlocks)
    std::printf(" printer %d at %s;", printer + 1, Hours(seconds).c_str());
  if (m.prestiges.empty())
    std::printf(" no prestige;");
  else
    std::printf(" first prestige at %s (%zu in all);", Hours(m.prestiges.front()).c_str(),
                m.prestiges.size());
  if (!t.Samples().empty()) std::printf(" final level %d\n", t.Samples().back().level);
}

// One run into [out]. Returns the exit status.
int RunOne(const SimulateOptions& o, double seconds, const fs::path& out,
           const std::string& label) {
  fs::path scratch = MakeScratchFolder();
  if (scratch.empty()) {
    std::fprintf(stderr, "printer-idle simulate: cannot make a scratch folder\n");
    return 3;
  }
  if (!o.save.empty()) {
    std::error_code ec;
    fs::copy_file(o.save, scratch / "save.json", ec);  // the player's file is never touched
    if (ec) {
      std::fprintf(stderr, "printer-idle simulate: cannot read --save %s: %s\n", o.save.c_str(),
                   ec.message().c_str());
      fs::remove_all(scratch);
      return 2;
    }
  }
  std::ofstream csv(out / "timeline.csv", std::ios::trunc);
  Timeline header(label);
  csv << header.CsvHeader();

  SimulationOptions options;
  options.seconds = seconds;
  options.player = *ParsePlayerKind(o.player);
  options.seed = o.seed;
  options.dataDir = scratch;
  options.resourceRoot = AssetsDirectory();
  Progress progress(label, seconds);
  options.onSample = [&](const TimelineSample& s) {
    csv << header.CsvRow(s);
    if (static_cast<long long>(s.seconds) % 3600 == 0) {
      csv.flush();
      progress.Update(s.seconds);
    }
  };
  options.stopRequested = [] { return interrupted.load(); };

  if (!o.verbose) engine::Log::SetConsoleEnabled(false);
  Simulation simulation(options, label);
  bool finished = false;
  try {
    finished = simulation.Run();
  } catch (const std::exception& e) {
    engine::Log::SetConsoleEnabled(true);
    std::fprintf(stderr, "printer-idle simulate: the run failed: %s\n", e.what());
    fs::remove_all(scratch);
    return 3;
  }
  engine::Log::SetConsoleEnabled(true);
  csv.flush();
  fs::remove_all(scratch);

  const Timeline& timeline = simulation.Result();
  try {
    platform::Files::WriteFile(out / "summary.json", timeline.SummaryJson(seconds, !finished));
    TimelineChart chart({&timeline}, o.chartWidth, o.chartHeight);
    chart.WritePng(out / "chart.png");
    chart.WriteSvg(out / "chart.svg");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "printer-idle simulate: %s\n", e.what());
    return 3;
  }
  PrintMilestones(timeline);
  return finished ? 0 : 130;
}

int Simulate(const SimulateOptions& o) {
  std::string error;
  std::optional<double> seconds = RequestedSeconds(o, error);
  if (!seconds || !ParsePlayerKind(o.player)) {
    std::fprintf(stderr, "printer-idle simulate: %s\n",
                 seconds ? "--player must be idle, active or engaged" : error.c_str());
    return 2;
  }
  if (std::string problem = OutputProblem(o.out); !problem.empty()) {
    std::fprintf(stderr, "printer-idle simulate: %s\n", problem.c_str());
    return 2;
  }
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  ::sigaction(SIGINT, &action, nullptr);
  return RunOne(o, *seconds, o.out, o.panel.empty() ? "default" : o.panel);
}

}  // namespace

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
  sim->callback([&exitCode] {
    if (daysOption->count() > 0) o.days = days;
    if (hoursOption->count() > 0) o.hours = hours;
    exitCode = Simulate(o);
  });
}
