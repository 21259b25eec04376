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
  auto r = RunApp({"simulate", "--hours", "1", "--out", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* file : {"timeline.csv", "summary.json", "chart.png", "chart.svg"})
    EXPECT_TRUE(fs::exists(out / file)) << file;
  std::ifstream csv(out / "timeline.csv");
  int lines = 0;
  for (std::string line; std::getline(csv, line);) ++lines;
  EXPECT_EQ(lines, 62);  // the header and minutes 0 to 60
  EXPECT_EQ(r.out.rfind("default: ", 0), 0u) << r.out;
}

TEST(SimulateCommandTest, BadInputWritesNothing) {
  app_test::TempDir dir;
  fs::path file = dir.path() / "a-file";
  std::ofstream(file) << "x";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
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
    if (c.args[0] != "--out") args.insert(args.end(), {"--out", (dir.path() / "out").string()});
    auto r = RunApp(args);
    EXPECT_NE(r.status, 0) << c.args[0];
    EXPECT_NE(r.status, 1) << c.args[0];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out" / "timeline.csv")) << c.args[0];
  }
}

TEST(SimulateCommandTest, CtrlCStopsAndKeepsWhatWasSimulated) {
  app_test::TempDir dir;
  fs::path out = dir.path() / "out";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    ::dup2(ready[1], 2);  // the first line on stderr would be an error; none is expected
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
    std::error_code ec;
    if (fs::exists(out / "timeline.csv", ec) && fs::file_size(out / "timeline.csv", ec) > 2000)
      break;
    ::usleep(5000);
  }
  ::kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(ready[0]);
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
  EXPECT_LT(rows, 30 * 1440);
  EXPECT_EQ(std::count(last.begin(), last.end(), ','),
            std::count(header.begin(), header.end(), ','));
  std::ifstream summary(out / "summary.json");
  std::stringstream text;
  text << summary.rdbuf();
  EXPECT_NE(text.str().find("\"interrupted\":true"), std::string::npos) << text.str();
}

}  // namespace
