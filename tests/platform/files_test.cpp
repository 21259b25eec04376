/*
 * Exercises file storage against real temporary directories: where the data directory is found,
 * whole-file replacement, appending, copying and removal, and text lookup by name. Files takes two
 * roots, the first for data that is written and the second for resources that are looked up. Data
 * calls report a bad path or a failed operation by throwing FileError, while a resource that
 * cannot be found gives an empty result.
 */
#include "platform/files.h"

#include "platform_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using platform::FileError;
using platform::Files;
using platform_test::TempDir;
namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied at once, because the pointer from getenv may not survive the setenv that follows.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  // An empty old_ means the variable did not exist, so it is removed again, not set to an empty
  // value.
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  // Kept as a pointer, so the name must outlive this object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

size_t EntriesIn(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(Files, DataDirectoryFromCommandLineThenXdgThenHome) {
  ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
  ScopedEnv home("HOME", "/home/player");
  EXPECT_EQ(Files::ResolveDataDirectory(fs::path("/custom")), fs::path("/custom"));
  EXPECT_EQ(Files::ResolveDataDirectory(std::nullopt), fs::path("/xdg/printer-idle"));
  // Destroyed before the outer xdg, so /xdg comes back first and then the value from before the
  // test.
  ScopedEnv noXdg("XDG_DATA_HOME", "");
  EXPECT_EQ(Files::ResolveDataDirectory(std::nullopt),
            fs::path("/home/player/.local/share/printer-idle"));
}

TEST(Files, WholeFileReplaceIsAtomicAndLeavesNoTemporaryFiles) {
  TempDir dir;
  Files files(dir.path() / "data", dir.path());
  files.WriteData("save.json", "{\"Level\":1}");
  files.WriteData("save.json", "{\"Level\":2}");
  EXPECT_EQ(files.ReadData("save.json"), "{\"Level\":2}");
  // A leftover temporary file would make this 2. The count comes before the next write, which adds
  // the sub directory.
  EXPECT_EQ(EntriesIn(dir.path() / "data"), 1u);
  // The explicit length keeps the leading zero byte; without it the string would end there.
  files.WriteData("sub/dir/config.txtr", std::string("\0\x01\xff", 3));
  EXPECT_EQ(files.ReadData("sub/dir/config.txtr"), std::string("\0\x01\xff", 3));
  // A rename keeps the mode of the file it moves, so a temporary file private to its owner would
  // leave the save unreadable to others.
  EXPECT_EQ(fs::status(files.DataPath("save.json")).permissions() & fs::perms::others_read,
            fs::perms::others_read);
}

TEST(Files, FailedReplaceKeepsTheOldTargetAndCleansUp) {
  TempDir dir;
  Files files(dir.path(), dir.path());
  // A directory cannot be replaced by a file: the rename fails after the data was written.
  fs::create_directories(dir.path() / "save.json" / "inner");
  EXPECT_THROW(files.WriteData("save.json", "new"), FileError);
  EXPECT_TRUE(fs::is_directory(dir.path() / "save.json" / "inner"));
  // The one entry is the save.json directory; the data already written must not remain beside it.
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(Files, MissingFilesAndEscapingPaths) {
  TempDir dir;
  Files files(dir.path(), dir.path());
  EXPECT_FALSE(files.DataExists("save.json"));
  EXPECT_THROW(files.ReadData("save.json"), FileError);
  for (const char* bad : {"../outside.json", "/etc/passwd", "a/../../b", ""})
    EXPECT_THROW(files.DataPath(bad), FileError) << bad;
  files.WriteData("a.json", "1");
  files.CopyData("a.json", "a.json.bad");
  EXPECT_EQ(files.ReadData("a.json.bad"), "1");
  EXPECT_TRUE(files.RemoveData("a.json"));
  // Removing a missing file is reported by the result, not by an exception as in reading.
  EXPECT_FALSE(files.RemoveData("a.json"));
  // The first append also creates the file.
  files.AppendData("log.jsonl", "1\n");
  files.AppendData("log.jsonl", "2\n");
  EXPECT_EQ(files.ReadData("log.jsonl"), "1\n2\n");
}

TEST(Files, TextResourcesByNameWithOrWithoutExtension) {
  TempDir dir;
  Files files(dir.path() / "data", dir.path());
  Files::WriteFile(dir.path() / "scriptTest.txt", "tests");
  Files::WriteFile(dir.path() / "models" / "cube.json", "{}");
  Files::WriteFile(dir.path() / "plain", "exact");
  EXPECT_EQ(files.LoadTextResource("scriptTest"), "tests");
  EXPECT_EQ(files.LoadTextResource("models/cube"), "{}");
  EXPECT_EQ(files.LoadTextResource("plain"), "exact");
  EXPECT_FALSE(files.LoadTextResource("absent"));
  // A path that leaves the resource root gives no result here, where DataPath throws.
  EXPECT_FALSE(files.LoadTextResource("../etc/passwd"));
}

}  // namespace
