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

#include "config/config_manager.h"
#include "game/simulation.h"
#include "game/timeline_chart.h"
#include "platform/engine/log.h"
#include "platform/files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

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
  Progress(std::string label, double total, bool wanted)
      : label_(std::move(label)), total_(total), enabled_(wanted && ::isatty(2) != 0) {}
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

// The milestones of several runs side by side: one row per panel, one column per printer unlock,
// then the first prestige and the final level.
void PrintTable(const std::vector<Timeline>& runs) {
  size_t printers = 0;
  for (const Timeline& t : runs) printers = std::max(printers, t.Milestones().unlocks.size());
  std::printf("panel");
  for (size_t i = 0; i < printers; ++i) std::printf("\tprinter %zu", i + 2);
  std::printf("\tfirst prestige\tfinal level\n");
  for (const Timeline& t : runs) {
    const TimelineMilestones& m = t.Milestones();
    std::printf("%s", t.Label().c_str());
    for (size_t i = 0; i < printers; ++i)
      std::printf("\t%s", i < m.unlocks.size() ? Hours(m.unlocks[i].second).c_str() : "-");
    std::printf("\t%s", m.prestiges.empty() ? "-" : Hours(m.prestiges.front()).c_str());
    std::printf("\t%d\n", t.Samples().empty() ? 0 : t.Samples().back().level);
  }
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
  if (!o.config.empty()) options.configText = o.configText;
  if (!o.panel.empty()) options.panel = o.panel;
  Progress progress(label, seconds, !o.quiet);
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

// Reads and parses --config: the parser's messages on stderr as the config commands print them,
// 1 when it reported an error; [panels] gets the panel names in text order.
int CheckConfiguration(SimulateOptions& o, std::vector<std::string>& panels) {
  try {
    o.configText = platform::Files::ReadFile(o.config);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "printer-idle simulate: cannot read --config %s: %s\n", o.config.c_str(),
                 e.what());
    return 2;
  }
  bool failed = false;
  {
    engine::LogCapture capture;
    engine::Log::SetConsoleEnabled(false);
    try {
      ConfigManager::ParseConfig(o.configText);
    } catch (const std::exception& e) {  // a bad version text ends the parse
      engine::Log::Error(e.what());
    }
    engine::Log::SetConsoleEnabled(true);
    for (const engine::LogLine& line : capture.Lines()) {
      if (line.level != engine::LogLevel::Error && line.level != engine::LogLevel::Warning)
        continue;
      bool error = line.level == engine::LogLevel::Error;
      failed = failed || error;
      std::fprintf(stderr, "[%s] %s\n", error ? "error" : "warning", line.text.c_str());
    }
  }
  for (const auto& panel : ConfigManager::Panels()) panels.push_back(panel->Name);
  return failed ? 1 : 0;
}

// Each panel in a child process of its own, [o].jobs at a time, into OUT/PANEL; then the
// combined chart and the side-by-side table of the milestones.
int RunAllPanels(const SimulateOptions& o, const std::vector<std::string>& panels) {
  if (panels.empty()) {
    std::fprintf(stderr, "printer-idle simulate: the configuration has no panel\n");
    return 2;
  }
  int jobs =
      o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::string> base = {"/proc/self/exe", "simulate", "--quiet",
                                   "--config",       o.config,   "--player",
                                   o.player,         "--seed",   std::to_string(o.seed)};
  if (o.hours) base.insert(base.end(), {"--hours", fmt::format("{}", *o.hours)});
  if (o.days) base.insert(base.end(), {"--days", fmt::format("{}", *o.days)});
  if (!o.save.empty()) base.insert(base.end(), {"--save", o.save});
  std::map<pid_t, std::string> running;
  size_t next = 0;
  int status = 0, done = 0;
  while (next < panels.size() || !running.empty()) {
    while (next < panels.size() && static_cast<int>(running.size()) < jobs && !interrupted) {
      std::vector<std::string> args = base;
      args.insert(args.end(),
                  {"--panel", panels[next], "--out", (fs::path(o.out) / panels[next]).string()});
      pid_t pid = ::fork();
      if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 1);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
      }
      if (pid < 0) {
        std::fprintf(stderr, "printer-idle simulate: cannot start a run: %s\n",
                     std::strerror(errno));
        return 3;
      }
      running[pid] = panels[next++];
    }
    int childStatus = 0;
    pid_t pid = ::waitpid(-1, &childStatus, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto it = running.find(pid);
    if (it == running.end()) continue;
    int code = WIFEXITED(childStatus) ? WEXITSTATUS(childStatus) : 128 + WTERMSIG(childStatus);
    if (code != 0 && code != 130) status = 3;
    if (code == 130 && status == 0) status = 130;
    std::fprintf(stderr, "printer-idle simulate: panel %s %s (%d/%zu)\n", it->second.c_str(),
                 code == 0 ? "done" : (code == 130 ? "stopped" : "failed"), ++done, panels.size());
    running.erase(it);
  }
  if (interrupted && status == 0) status = 130;

  std::vector<Timeline> timelines;
  for (const std::string& panel : panels) {
    try {
      timelines.push_back(Timeline::FromCsv(
          platform::Files::ReadFile(fs::path(o.out) / panel / "timeline.csv"), panel));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "printer-idle simulate: panel %s: %s\n", panel.c_str(), e.what());
      status = status == 0 ? 3 : status;
    }
  }
  std::vector<const Timeline*> runs;
  for (const Timeline& t : timelines) runs.push_back(&t);
  try {
    TimelineChart chart(runs, o.chartWidth, o.chartHeight);
    chart.WritePng(fs::path(o.out) / "chart.png");
    chart.WriteSvg(fs::path(o.out) / "chart.svg");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "printer-idle simulate: %s\n", e.what());
    return 3;
  }
  PrintTable(timelines);
  return status;
}

}  // namespace

int RunSimulate(SimulateOptions& o) {
  std::string error;
  std::optional<double> seconds = RequestedSeconds(o, error);
  if (!seconds || !ParsePlayerKind(o.player)) {
    std::fprintf(stderr, "printer-idle simulate: %s\n",
                 seconds ? "--player must be idle, active or engaged" : error.c_str());
    return 2;
  }
  std::vector<std::string> panels;
  if (!o.config.empty()) {
    if (int status = CheckConfiguration(o, panels); status != 0) return status;
  } else if (o.allPanels || !o.panel.empty()) {
    std::fprintf(stderr, "printer-idle simulate: --panel and --all-panels need --config\n");
    return 2;
  }
  if (!o.panel.empty() && std::find(panels.begin(), panels.end(), o.panel) == panels.end()) {
    std::fprintf(stderr, "printer-idle simulate: the configuration has no panel %s\n",
                 o.panel.c_str());
    return 2;
  }
  if (std::string problem = OutputProblem(o.out); !problem.empty()) {
    std::fprintf(stderr, "printer-idle simulate: %s\n", problem.c_str());
    return 2;
  }
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  ::sigaction(SIGINT, &action, nullptr);
  if (o.allPanels) return RunAllPanels(o, panels);
  return RunOne(o, *seconds, o.out, o.panel.empty() ? "default" : o.panel);
}
