// Start-up of the printer-idle command line: the wall time from spawning a command to its exit,
// next to the start of the interpreters a designer would otherwise reach for (`python3 -c pass`,
// `lua5.4 -e ''`) and of /bin/true (what any process start costs on this machine), all spawned
// the same way in the same run. The script tools aim at 10 ms for `script run` of an empty file.
//
// Each row is the median of --runs spawns (default 31; min and max beside it). Children inherit
// this process's CPU set, so `taskset -c N startup_bench` pins them all. The libraries column is
// what the loader maps for the program (LD_TRACE_LOADED_OBJECTS), the main cost of a start.
//
// The game rows boot the headless game for zero seconds; run directly on printer-idle-game they
// show what the hand-over from the entry program adds. The printer-idle-window row runs the
// script tool in the program that links everything, as a single executable would. --entry PATH
// times another build's printer-idle instead (rows of siblings it lacks are left out).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kTargetMs = 10;

struct Timing {
  double median = 0, min = 0, max = 0;
  bool ok = true;  // every run exited with status 0
};

// Spawns [args] with standard input, output and error on /dev/null and waits for it; the exit
// status, or -1 when it could not be started. [environment] extends this process's own.
int SpawnAndWait(const std::vector<std::string>& args,
                 const std::vector<std::string>& environment = {}, std::string* output = nullptr) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e) envStrings.emplace_back(*e);
  envStrings.insert(envStrings.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  int pipeFds[2] = {-1, -1};
  if (output != nullptr && ::pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (output != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (output != nullptr) {
    ::close(pipeFds[1]);
    char buffer[4096];
    ssize_t n = 0;
    while (failed == 0 && (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
      output->append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
  }
  if (failed != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Timing Time(const std::vector<std::string>& args, int runs) {
  std::vector<double> ms;
  Timing t;
  SpawnAndWait(args);  // the first start reads the files into the page cache
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    int status = SpawnAndWait(args);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    if (status != 0) t.ok = false;
  }
  std::sort(ms.begin(), ms.end());
  t.median = ms[ms.size() / 2];
  t.min = ms.front();
  t.max = ms.back();
  return t;
}

// The number of shared objects the loader maps for [program], or nullopt when it cannot tell.
std::optional<int> LibraryCount(const std::string& program) {
  std::string listing;
  if (SpawnAndWait({program}, {"LD_TRACE_LOADED_OBJECTS=1"}, &listing) != 0) return std::nullopt;
  return static_cast<int>(std::count(listing.begin(), listing.end(), '\n'));
}

bool OnPath(const std::string& command) {
  return SpawnAndWait({"sh", "-c", "command -v " + command}) == 0;
}

template <class... Args>
std::string Format(const char* format, Args... args) {
  char text[160];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

struct Row {
  std::string label;
  std::vector<std::string> args;
};

void PrintRow(const std::string& label, const Timing& t, const std::string& note) {
  std::printf("%-44s %8.2f %8.2f %8.2f  %s%s\n", label.c_str(), t.median, t.min, t.max,
              t.ok ? "" : "FAILED (non-zero exit) ", note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 31;
  std::string entryPath = PI_APP_BINARY;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--entry" && i + 1 < argc) {
      entryPath = argv[++i];
    } else if (arg.rfind("--benchmark", 0) == 0) {
      // scripts/bench hands every benchmark the same Google Benchmark flags; none apply here.
    } else {
      std::fprintf(stderr, "usage: startup_bench [--runs N] [--entry PATH]\n");
      return 2;
    }
  }
  const fs::path entry = entryPath;
  const fs::path game = entry.parent_path() / "printer-idle-game";
  const fs::path simulator = entry.parent_path() / "printer-idle-simulate";
  const fs::path window = entry.parent_path() / "printer-idle-window";
  const fs::path scratch =
      fs::temp_directory_path() / ("startup-bench-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  const std::string empty = (scratch / "empty.qob").string();
  std::ofstream(empty).close();
  const std::string emptyConfig = (scratch / "empty.cfg").string();
  std::ofstream(emptyConfig).close();
  const std::string data = (scratch / "data").string();

  std::printf("start-up, %d runs per row, milliseconds (wall time from spawn to exit)\n", runs);
  std::printf("%-44s %8s %8s %8s\n", "command", "median", "min", "max");

  Timing truth = Time({"/bin/true"}, runs);
  PrintRow("/bin/true", truth, "(any process start)");
  std::optional<Timing> python, lua;
  // The interpreter itself, not a launcher in front of it (a version manager's shim is a shell
  // script that costs more than the interpreter's start).
  std::string pythonPath;
  if (OnPath("python3") &&
      SpawnAndWait({"python3", "-c", "import sys; sys.stdout.write(sys.executable)"}, {},
                   &pythonPath) == 0 &&
      !pythonPath.empty()) {
    python = Time({pythonPath, "-c", "pass"}, runs);
    PrintRow("python3 -c pass", *python, "(" + pythonPath + ")");
  } else {
    std::printf("python3 not found: no CPython row\n");
  }
  if (OnPath("lua5.4")) {
    lua = Time({"lua5.4", "-e", ""}, runs);
    PrintRow("lua5.4 -e ''", *lua, "");
  } else {
    std::printf("lua5.4 not found: no Lua row\n");
  }

  Timing run = Time({entry, "script", "run", empty}, runs);
  std::string ratios = Format("target %.0f ms: %s (%.2fx)", kTargetMs,
                              run.median <= kTargetMs ? "met" : "MISSED", run.median / kTargetMs);
  if (python) ratios += Format("  %.2fx CPython", run.median / python->median);
  if (lua) ratios += Format("  %.2fx Lua", run.median / lua->median);
  PrintRow("printer-idle script run EMPTY", run, ratios);

  const std::vector<Row> rows = {
      {"printer-idle script check EMPTY", {entry, "script", "check", empty}},
      {"printer-idle --version", {entry, "--version"}},
      {"printer-idle --help", {entry, "--help"}},
      {"printer-idle-window script run EMPTY", {window, "script", "run", empty}},
      {"printer-idle config check EMPTY", {entry, "config", "check", emptyConfig}},
      {"printer-idle-game config check EMPTY", {game, "config", "check", emptyConfig}},
      {"printer-idle --headless --seconds 0",
       {entry, "--headless", "--offline", "--seconds", "0", "--data-dir", data}},
      {"printer-idle-game --headless --seconds 0",
       {game, "--headless", "--offline", "--seconds", "0", "--data-dir", data}},
  };
  std::error_code ec;
  for (const Row& row : rows)
    if (fs::exists(row.args[0], ec)) PrintRow(row.label, Time(row.args, runs), "");

  std::printf("\nshared objects mapped at start\n");
  for (const fs::path& program : {entry, game, simulator, window}) {
    if (!fs::exists(program, ec)) continue;
    std::optional<int> count = LibraryCount(program);
    std::printf("%-44s %8s\n", program.filename().c_str(),
                count ? std::to_string(*count).c_str() : "?");
  }
  fs::remove_all(scratch, ec);
  return 0;
}
