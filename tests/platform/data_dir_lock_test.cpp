#include "platform/data_dir_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform_test_util.h"

namespace {

namespace fs = std::filesystem;

// The holder is a real second process: flock is per open file, so only another process (or
// another open) shows whether the lock keeps a second game out.
TEST(DataDirLockTest, SecondProcessIsRefusedUntilTheFirstEnds) {
  platform_test::TempDir temp;
  fs::path dir = temp.path() / "data";
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string error;
    auto lock = platform::DataDirLock::TryAcquire(dir, error);
    char c = lock ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(release[0], &c, 1);  // hold the lock until the parent has tried
    ::_exit(lock ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');

  std::string error;
  EXPECT_FALSE(platform::DataDirLock::TryAcquire(dir, error));
  EXPECT_EQ(error, "another printer-idle is using " + dir.string());

  (void)!::write(release[1], "x", 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // The lock file stays behind, and must not block the next game.
  EXPECT_TRUE(fs::exists(dir / platform::DataDirLock::kFileName));
  error.clear();
  auto lock = platform::DataDirLock::TryAcquire(dir, error);
  EXPECT_TRUE(lock) << error;
}

TEST(DataDirLockTest, ReleasedWhenTheHolderGoesAway) {
  platform_test::TempDir temp;
  fs::path dir = temp.path();
  std::string error;
  {
    auto first = platform::DataDirLock::TryAcquire(dir, error);
    ASSERT_TRUE(first) << error;
    auto moved = std::move(*first);  // the moved-from value must not release it
    std::string second;
    pid_t child = ::fork();
    if (child == 0) ::_exit(platform::DataDirLock::TryAcquire(dir, second) ? 0 : 3);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 3);
  }
  EXPECT_TRUE(platform::DataDirLock::TryAcquire(dir, error)) << error;
}

TEST(DataDirLockTest, UnusableFolderIsReportedNotThrown) {
  std::string error;
  EXPECT_FALSE(platform::DataDirLock::TryAcquire("/proc/version/sub", error));
  EXPECT_NE(error.find("cannot open the lock file"), std::string::npos) << error;
}

}  // namespace
