/*
 * Runs the built program's save commands against a temporary data folder and checks exit status,
 * output and the exact text of save.json. PlayTo makes a real save by running the game, Save runs
 * a command on the same folder, and SaveText reads the file back for comparison. Each test gets a
 * fixture, and so a folder, of its own.
 */
#include "app_run.h"
#include "platform/data_dir_lock.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

app_test::RunResult RunApp(const std::vector<std::string>& args, const std::string& input = "") {
  return app_test::Run(args, input);
}

class SaveCommandTest : public ::testing::Test {
 protected:
  std::string Dir() const { return dir_.str(); }
  std::string SaveText() const { return platform::Files::ReadFile(dir_.path() / "save.json"); }
  app_test::RunResult Save(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), {"save", "--data-dir", Dir()});
    return RunApp(args, input);
  }
  // A save of [level] made by the game itself (a short headless run, then the level set).
  void PlayTo(int level) {
    auto r = RunApp({"--headless", "--seconds", "1", "--data-dir", Dir(), "--console",
                     "SetLevel " + std::to_string(level)});
    // A failed ASSERT here leaves only PlayTo; the calling test goes on.
    ASSERT_EQ(r.status, 0) << r.err;
  }

  app_test::TempDir dir_;
};

TEST_F(SaveCommandTest, ListExportImportRestoreRoundTrip) {
  auto empty = Save({"list"});
  EXPECT_EQ(empty.status, 0);
  // Row 0 stands for the current save even before there is one.
  EXPECT_EQ(empty.out, "0\tsave.json\tnone\n");

  PlayTo(7);
  std::string level7 = SaveText();
  auto exported = Save({"export", "-"});
  EXPECT_EQ(exported.status, 0);
  EXPECT_EQ(exported.out, level7);
  std::string copy = (dir_.path() / "exported.json").string();
  EXPECT_EQ(Save({"export", copy}).status, 0);
  EXPECT_EQ(platform::Files::ReadFile(copy), level7);

  PlayTo(12);
  // Importing replaces the level 12 save, which must then turn up as backup 1 in the list, below
  // the imported level 7 in row 0.
  auto imported = Save({"import", copy});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(SaveText(), level7);
  auto listed = Save({"list"});
  EXPECT_TRUE(std::regex_match(
      listed.out, std::regex("0\tsave\\.json\tlevel 7, .*\n"
                             "1\tbackups/save-[0-9]{8}T[0-9]{6}Z\\.json\tlevel 12, .*\n"
                             // the games' own session backups follow, older
                             "([2-9]\tbackups/save-[0-9]{8}T[0-9]{6}Z\\.json\tlevel .*\n)*")))
      << listed.out;

  auto restored = Save({"restore", "1"});
  EXPECT_EQ(restored.status, 0) << restored.err;
  EXPECT_NE(SaveText().find("\"Level\":12"), std::string::npos);
  // The save the restore replaced is a backup too: nothing was lost on the way.
  EXPECT_NE(Save({"list"}).out.find("level 7"), std::string::npos);
}

TEST_F(SaveCommandTest, RefusedInputLeavesTheSaveAlone) {
  PlayTo(5);
  // As a save from before the game kept backups: none to restore.
  std::filesystem::remove_all(dir_.path() / "backups");
  std::string before = SaveText();
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string message;
  };
  // The first import is valid JSON with the wrong type for Level, the second is not JSON; both
  // give the same message. With the backups gone, even restore 1 is out of range.
  const Case cases[] = {
      {{"import", "-"},
       "{\"Level\": \"five\"}",
       1,
       "standard input is not a save the game can load"},
      {{"import", "-"}, "not json at all", 1, "standard input is not a save the game can load"},
      {{"import", "/nonexistent/save.json"}, "", 1, "/nonexistent/save.json"},
      {{"restore", "1"}, "", 2, "no backup 1 (there are 0; see `save list`)"},
      {{"restore", "-3"}, "", 2, "no backup -3"},
      {{"frobnicate"}, "", 109, ""},  // CLI11's own exit code for an unknown subcommand
  };
  for (const Case& c : cases) {
    auto r = Save(c.args, c.input);
    EXPECT_NE(r.status, 0) << c.args[0];
    // The row marked 109 is held only to a nonzero status.
    if (c.status != 109) {
      EXPECT_EQ(r.status, c.status) << c.args[0];
    }
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(SaveText(), before) << c.args[0];
  }
  // A refused command must not leave a backup behind either.
  EXPECT_EQ(Save({"list"}).out.find("backups/"), std::string::npos);
}

TEST_F(SaveCommandTest, RefusedWhileAGameHoldsTheFolder) {
  PlayTo(3);
  std::string error;
  // The test process itself holds the lock, in a local that outlives the command below, so the
  // child program finds the folder taken.
  auto lock = platform::DataDirLock::TryAcquire(dir_.path(), error);
  ASSERT_TRUE(lock) << error;
  // The input is the folder's own save, so the refusal comes from the lock and not from the
  // content.
  auto r = Save({"import", "-"}, SaveText());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "printer-idle save: another printer-idle is using " + Dir() + "\n");
}

}  // namespace
