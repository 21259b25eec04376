// Every system call of a whole-file write and read, failed in turn with each error a disk gives.
#include "faulty_file_system_calls.h"
#include "platform/files.h"
#include "platform_test_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
constexpr int kErrors[] = {ENOSPC, EIO, EACCES};

bool HasTemporaryFiles(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) return true;
  return false;
}

TEST(FilesFaultTest, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  platform_test::TempDir dir;
  platform::Files files(dir.path(), dir.path());
  platform_test::FaultyFileSystemCalls faults;
  faults.FailAt(0, 0);
  files.WriteData("save.json", "old");
  faults.FailAt(0, 0);
  files.WriteData("save.json", "new");
  const std::vector<std::string> calls = faults.Calls();
  ASSERT_EQ(calls, (std::vector<std::string>{"temporary file", "write", "fsync", "close", "rename",
                                             "directory sync"}));

  int failures = 0;
  for (int error : kErrors) {
    for (size_t n = 1; n <= calls.size(); ++n) {
      SCOPED_TRACE(calls[n - 1] + " fails with " + std::strerror(error));
      faults.FailAt(0, 0);
      files.WriteData("save.json", "old");
      faults.FailAt(static_cast<int>(n), error);
      bool thrown = false;
      try {
        files.WriteData("save.json", "new");
      } catch (const platform::FileError& e) {
        thrown = true;
        ++failures;
        EXPECT_NE(std::string(e.what()).find(std::strerror(error)), std::string::npos) << e.what();
      }
      EXPECT_EQ(faults.Failed(), calls[n - 1]);
      faults.FailAt(0, 0);
      // Either the whole new content or the whole old one, never a mix, never empty.
      EXPECT_EQ(files.ReadData("save.json"), thrown ? "old" : "new");
      EXPECT_FALSE(HasTemporaryFiles(dir.path()));
      // Only the directory sync comes after the rename: it alone may fail without an error.
      EXPECT_EQ(thrown, calls[n - 1] != "directory sync");
    }
  }
  EXPECT_EQ(failures, 3 * 5);
}

TEST(FilesFaultTest, AFailedReadIsAnErrorNotAShortText) {
  platform_test::TempDir dir;
  platform::Files files(dir.path(), dir.path());
  files.WriteData("save.json", std::string(200'000, 'x'));  // several reads long
  platform_test::FaultyFileSystemCalls faults;
  faults.FailAt(0, 0);
  ASSERT_EQ(files.ReadData("save.json").size(), 200'000u);
  const std::vector<std::string> calls = faults.Calls();
  ASSERT_GE(calls.size(), 4u);  // open, reads until the end, close
  for (int error : kErrors) {
    for (size_t n = 1; n <= calls.size(); ++n) {
      SCOPED_TRACE(calls[n - 1] + " #" + std::to_string(n) + " fails");
      faults.FailAt(static_cast<int>(n), error);
      if (calls[n - 1] == "close") {
        EXPECT_EQ(files.ReadData("save.json").size(), 200'000u);  // all read already
      } else {
        EXPECT_THROW(files.ReadData("save.json"), platform::FileError);
      }
    }
  }
}

}  // namespace
