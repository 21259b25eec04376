/*
 * Runs the application's simulate command as a separate process and judges it from outside: exit
 * status, printed text and the files left in the output folder. Tests hand RunApp an argument list
 * and inspect the returned status, out and err. The Ctrl-C test forks and execs the binary itself,
 * because it needs the process id to interrupt a run that is still going. Paths lie under a
 * TempDir local to the test, so one test's files cannot satisfy another's checks.
 */
#include "app_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

app_test::RunResult RunApp(const std::vector<std::string>& args) {
  return app_test::Run(args);
}

TEST(SimulateCommandTest, WritesTimelineSummaryAndCharts) {
  app_test::TempDir dir;
  fs::path out = dir.path() / "out";
  auto r = RunApp({"simulate", "--hours", "0.25", "--out", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* file : {"timeline.csv", "summary.json", "chart.png", "chart.svg"})
    EXPECT_TRUE(fs::exists(out / file)) << file;
  std::ifstream csv(out / "timeline.csv");
  // A quarter of an hour is 15 minutes with a row at both ends, so 16 rows plus the header.
  // getline counts the last line whether or not a newline ends it.
  int lines = 0;
  for (std::string line; std::getline(csv, line);) ++lines;
  EXPECT_EQ(lines, 17);  // the header and minutes 0 to 15
  // rfind with position 0 can match only at the very start, which makes this a prefix check.
  EXPECT_EQ(r.out.rfind("default: ", 0), 0u) << r.out;
}

TEST(SimulateCommandTest, TheEngagedPlayerWatchesVideos) {
  app_test::TempDir dir;
  fs::path out = dir.path() / "out";
  auto r = RunApp({"simulate", "--hours", "0.1", "--player", "engaged", "--out", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream csv(out / "timeline.csv");
  std::string last;
  // Each pass overwrites last, so the final row remains. An empty timeline leaves it empty and the
  // search below fails.
  for (std::string line; std::getline(csv, line);) last = line;
  EXPECT_NE(last.find("RVWatched="), std::string::npos) << last;
}

TEST(SimulateCommandTest, BadInputWritesNothing) {
  app_test::TempDir dir;
  fs::path file = dir.path() / "a-file";
  std::ofstream(file) << "x";
  struct Case {
    std::vector<std::string> args;
    // A fragment looked for in stderr: sometimes a phrase of the message, sometimes just the
    // option's name.
    std::string message;
  };
  // "nan" sits beside 0 and -2 because it compares false with everything: a test for "<= 0" alone
  // would let it through.
  const Case cases[] = {
      {{"--days", "0"}, "the simulated time must be more than 0"},
      {{"--days", "-2"}, "the simulated time must be more than 0"},
      {{"--hours", "nan"}, "the simulated time must be more than 0"},
      {{"--player", "lazy"}, "--player"},
      {{"--days", "1", "--hours", "2"}, "excludes"},
      {{"--out", file.string()}, "is not a folder"},
      {{"--save", (dir.path() / "missing.json").string()}, "--save"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"simulate"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Cases that do not bring their own --out get one in the temporary folder, which is where the
    // last check of the loop looks for a timeline.
    if (c.args[0] != "--out") args.insert(args.end(), {"--out", (dir.path() / "out").string()});
    auto r = RunApp(args);
    EXPECT_NE(r.status, 0) << c.args[0];
    // Status 1 is ruled out too: the last test of the file expects 1 for a broken configuration
    // file and 2 for bad arguments.
    EXPECT_NE(r.status, 1) << c.args[0];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out" / "timeline.csv")) << c.args[0];
  }
}

TEST(SimulateCommandTest, CtrlCStopsAndKeepsWhatWasSimulated) {
  app_test::TempDir dir;
  fs::path out = dir.path() / "out";
  // The child's stderr goes into this pipe and so stays out of the test's own output.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    ::dup2(ready[1], 2);  // the first line on stderr would be an error; none is expected
    // The strings are locals so that the c_str() pointers in argv stay valid until execv replaces
    // the process. If execv fails, _exit(127) ends the child without running the rest of the tests
    // a second time, and the parent sees 127 instead of 130.
    std::string binary = PI_APP_BINARY;
    std::string outArg = out.string();
    const char* argv[] = {binary.c_str(), "simulate",     "--days", "30",
                          "--out",        outArg.c_str(), nullptr};
    ::execv(binary.c_str(), const_cast<char**>(argv));
    ::_exit(127);
  }
  ::close(ready[1]);
  // Wait until the run has written rows, then interrupt it as a terminal's Ctrl-C would.
  for (int i = 0; i < 2000; ++i) {
    // The error_code overloads keep a file that does not exist yet from throwing. The loop polls
    // up to 2000 times at 5 ms, about ten seconds, and the signal is sent even if the size was
    // never reached.
    std::error_code ec;
    if (fs::exists(out / "timeline.csv", ec) && fs::file_size(out / "timeline.csv", ec) > 2000)
      break;
    ::usleep(5000);
  }
  ::kill(pid, SIGINT);
  int status = 0;
  // Must come before the files are read: once the child has ended, their contents no longer
  // change.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(ready[0]);
  // False for a process that the signal itself killed, so the run has to catch SIGINT and exit on
  // its own. 130 is the shell convention of 128 plus signal number 2.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  std::ifstream csv(out / "timeline.csv");
  std::string header, line, last;
  std::getline(csv, header);
  int rows = 0;
  while (std::getline(csv, line)) {
    ++rows;
    last = line;
  }
  EXPECT_GT(rows, 1);
  // Thirty days at 1440 minutes would be 43200 rows; fewer show that the run stopped early.
  EXPECT_LT(rows, 30 * 1440);
  // As many commas as in the header means the last row was written whole and not cut off midway.
  EXPECT_EQ(std::count(last.begin(), last.end(), ','),
            std::count(header.begin(), header.end(), ','));
  std::ifstream summary(out / "summary.json");
  std::stringstream text;
  text << summary.rdbuf();
  EXPECT_NE(text.str().find("\"interrupted\":true"), std::string::npos) << text.str();
}

}  // namespace

namespace {

TEST(SimulateCommandTest, AllPanelsRunSideBySide) {
  app_test::TempDir dir;
  fs::path config = dir.path() / "two.cfg";
  // Two panels that differ only in name and in the value they set, 30 against 90.
  std::ofstream(config) << "#alias Game IdleManagerBase.Instance\n"
                           "panel Fast 50\nGame.MinSecondsAway = 30\n"
                           "panel Slow 50\nGame.MinSecondsAway = 90\n";
  fs::path out = dir.path() / "out";
  auto r = RunApp({"simulate", "--hours", "0.1", "--config", config.string(), "--all-panels",
                   "--jobs", "2", "--out", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // A header and one line per panel, in the configuration's order.
  std::istringstream table(r.out);
  std::string header, fast, slow, extra;
  std::getline(table, header);
  std::getline(table, fast);
  std::getline(table, slow);
  EXPECT_EQ(header.rfind("panel\t", 0), 0u) << r.out;
  EXPECT_EQ(fast.rfind("Fast\t", 0), 0u) << r.out;
  EXPECT_EQ(slow.rfind("Slow\t", 0), 0u) << r.out;
  // A fourth read has to fail, so the table is exactly the header and two rows. With two jobs the
  // row order must not depend on which panel finishes first.
  EXPECT_FALSE(std::getline(table, extra)) << r.out;
  for (const char* panel : {"Fast", "Slow"})
    for (const char* file : {"timeline.csv", "summary.json", "chart.png"})
      EXPECT_TRUE(fs::exists(out / panel / file)) << panel << "/" << file;
  // These charts lie beside the panel folders, in addition to the ones inside them.
  EXPECT_TRUE(fs::exists(out / "chart.png"));
  EXPECT_TRUE(fs::exists(out / "chart.svg"));
}

TEST(SimulateCommandTest, ConfigurationProblemsAreRefusedBeforeAnyRun) {
  app_test::TempDir dir;
  fs::path good = dir.path() / "good.cfg", bad = dir.path() / "bad.cfg";
  std::ofstream(good) << "panel A 50\n";
  std::ofstream(bad) << "panel A 50\npanel B minversion-x\n";
  fs::path out = dir.path() / "out";
  auto unknown = RunApp({"simulate", "--hours", "0.1", "--config", good.string(), "--panel", "Z",
                         "--out", out.string()});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("the configuration has no panel Z"), std::string::npos) << unknown.err;
  auto broken =
      RunApp({"simulate", "--hours", "0.1", "--config", bad.string(), "--out", out.string()});
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.err.find("[error] "), std::string::npos) << broken.err;
  auto alone = RunApp({"simulate", "--hours", "0.1", "--panel", "A", "--out", out.string()});
  EXPECT_EQ(alone.status, 2);
  // One check is enough for the three runs because they were given the same output folder.
  EXPECT_FALSE(fs::exists(out / "timeline.csv"));
}

}  // namespace
