// One game per data folder: a headless run holds the folder while a second one tries to start.
#include "app_run.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace {

// A printer-idle left running: its standard input is a pipe this side keeps open.
class RunningGame {
 public:
  explicit RunningGame(const std::vector<std::string>& args) {
    int in[2];
    if (::pipe(in)) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(in[0], 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::close(in[0]);
      ::close(in[1]);
      ::close(null);
      app_test::ExecApp(args);
    }
    ::close(in[0]);
    stdin_ = in[1];
  }
  ~RunningGame() { Kill(); }
  pid_t pid() const { return pid_; }
  // Ends it the hard way: the kernel must release the lock by itself.
  int Kill() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::close(stdin_);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
};

// Whether process [pid] holds a flock on [file], as the kernel lists it (no lock is taken here,
// so the check cannot disturb the process it watches).
bool HoldsFlock(pid_t pid, const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  std::ifstream locks("/proc/locks");
  std::string line;
  std::string inode = ":" + std::to_string(st.st_ino);
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string index, kind, mode, access, owner, device;
    fields >> index >> kind >> mode >> access >> owner >> device;
    if (kind == "FLOCK" && owner == std::to_string(pid) && device.size() > inode.size() &&
        device.compare(device.size() - inode.size(), inode.size(), inode) == 0)
      return true;
  }
  return false;
}

TEST(GameLockTest, ASecondGameOnTheSameFolderIsRefusedUntilTheFirstEnds) {
  app_test::TempDir dir;
  // The first run waits on its configuration from standard input, holding the folder.
  RunningGame first({"--headless", "--offline", "--data-dir", dir.str(), "--config", "-"});
  bool held = false;
  for (int i = 0; i < 1000 && !held; ++i) {
    held = HoldsFlock(first.pid(), dir.path() / ".lock");
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(held);

  app_test::RunResult second =
      app_test::Run({"--headless", "--offline", "--data-dir", dir.str(), "--seconds", "1"});
  EXPECT_EQ(second.status, 2);
  EXPECT_NE(second.err.find("another printer-idle is using " + dir.str()), std::string::npos)
      << second.err;
  EXPECT_EQ(second.out, "");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "save.json"));

  // The save commands write into the folder too, and are refused the same way.
  app_test::RunResult save = app_test::Run({"save", "--data-dir", dir.str(), "list"});
  EXPECT_EQ(save.status, 2);
  EXPECT_NE(save.err.find("another printer-idle is using"), std::string::npos) << save.err;

  first.Kill();
  app_test::RunResult after =
      app_test::Run({"--headless", "--offline", "--data-dir", dir.str(), "--seconds", "1"});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "save.json"));
}

}  // namespace
