// A damaged save.json brings back the newest backup that loads; every good save keeps one.
#include "economy/save_backups.h"
#include "economy_test_support.h"

#include <fmt/format.h>

namespace {

using Save = IdleGameSave<PrinterSceneSave>;

class SaveRecoveryTest : public ManagerFixture {
 protected:
  // One play session that ends at [level]; returns the session's backup file.
  std::string PlaySession(int level) {
    Boot();
    platform::DebugConsole::Instance().Execute("SetLevel " + std::to_string(level));
    // The backup's name comes from the start time, so it has to be read while the manager still
    // exists.
    std::string file = SaveBackups(manager->StartTime()).SessionFile();
    manager->OnDestroy();
    manager.reset();
    // The next session must start at a different time, or it would get the same backup name and
    // overwrite this one.
    clock_->AdvanceSeconds(3600);
    return file;
  }
  // Half of a JSON object lacks its closing brace, so it can't parse.
  static std::string Truncated(const std::string& text) { return text.substr(0, text.size() / 2); }
  static std::string ZeroFilled(const std::string& text) { return std::string(text.size(), '\0'); }
  // '{' with its lowest bit flipped is 'z': one bit, and the document no longer parses.
  static std::string FlippedBit(std::string text) {
    text[0] = static_cast<char>(text[0] ^ 0x01);
    return text;
  }
  // Compares whole lines, unlike capture.Contains, so the file name in a message has to be exactly
  // right.
  static bool Logged(const engine::LogCapture& capture, const std::string& text) {
    for (const auto& line : capture.Lines())
      if (line.text == text) return true;
    return false;
  }
};

TEST_F(SaveRecoveryTest, EverySuccessfulSaveIsKeptAsThisSessionsBackup) {
  Boot();
  platform::DebugConsole::Instance().Execute("SetLevel 5");
  std::string file = SaveBackups(manager->StartTime()).SessionFile();
  ASSERT_TRUE(platform::Files::Instance().DataExists(file));
  EXPECT_EQ(platform::Files::Instance().ReadData(file), ReadSave());
  // A resume moves the manager's start time; the session keeps its one backup.
  manager->OnApplicationPause(true);
  clock_->AdvanceSeconds(600);
  manager->OnApplicationPause(false);
  platform::DebugConsole::Instance().Execute("SetLevel 6");
  // Still one entry after a second save with a later start time, and it has the name taken before
  // the pause.
  ASSERT_EQ(SaveBackups::List().size(), 1u);
  EXPECT_EQ(SaveBackups::List()[0].file, file);
  EXPECT_EQ(platform::Files::Instance().ReadData(file), ReadSave());
}

TEST_F(SaveRecoveryTest, ADamagedSaveBringsBackTheNewestBackupThatLoads) {
  using Damage = std::string (*)(const std::string&);
  struct Case {
    const char* name;
    Damage damage;
  } damages[] = {
      {"truncated", &Truncated},
      {"zero-filled", &ZeroFilled},
      {"flipped bit", [](const std::string& t) { return FlippedBit(t); }},
  };
  for (const Case& c : damages) {
    for (bool newestBackupDamaged : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (newestBackupDamaged ? ", newest backup damaged" : ""));
      // Each combination starts from an empty folder; backups left by the previous one would
      // otherwise be candidates for the restore.
      std::filesystem::remove_all(DataDir());
      std::string older = PlaySession(7);
      std::string newer = PlaySession(9);
      ASSERT_NE(older, newer);
      platform::Files& files = platform::Files::Instance();
      // With the newest backup damaged too, the search has to go on to the older one, so level 7
      // is expected instead of 9.
      if (newestBackupDamaged) files.WriteData(newer, c.damage(files.ReadData(newer)));
      std::string damaged = c.damage(ReadSave());
      WriteSave(damaged);
      // Makes sure the damage really stops the save from loading; otherwise the test would pass
      // without any recovery. It runs before the capture starts because a failed parse logs a
      // warning of its own.
      ASSERT_FALSE(JSONUtils::FromJson<Save>(damaged));

      engine::LogCapture capture;
      Boot();
      const std::string& restored = newestBackupDamaged ? older : newer;
      ASSERT_TRUE(manager->IsInitialized());
      EXPECT_EQ(manager->Save->Level, newestBackupDamaged ? 7 : 9);
      EXPECT_TRUE(Logged(capture, "Restored the save from " + restored));
      EXPECT_FALSE(capture.Contains("starting a new game"));
      EXPECT_EQ(capture.Contains("The backup " + newer + " does not load either"),
                newestBackupDamaged);
      // Written back at once: a crash now would not cost the restored progress.
      std::unique_ptr<Save> onDisk = JSONUtils::FromJson<Save>(ReadSave());
      ASSERT_TRUE(onDisk);
      EXPECT_EQ(onDisk->Level, newestBackupDamaged ? 7 : 9);
      // The damaged file is still there, aside.
      bool kept = false;
      for (const auto& entry : std::filesystem::directory_iterator(DataDir()))
        if (entry.path().filename().string().rfind("save.json.corrupt-", 0) == 0)
          kept = kept || files.ReadFile(entry.path()) == damaged;
      EXPECT_TRUE(kept);
      manager->OnDestroy();
      manager.reset();
    }
  }
}

TEST_F(SaveRecoveryTest, WhenNoBackupLoadsANewGameStarts) {
  std::string only = PlaySession(8);
  platform::Files& files = platform::Files::Instance();
  files.WriteData(only, Truncated(files.ReadData(only)));
  // The two files are damaged in different ways, and neither loads, so the level 8 progress can't
  // come back and the game starts at level 1.
  WriteSave(ZeroFilled(ReadSave()));
  engine::LogCapture capture;
  Boot();
  ASSERT_TRUE(manager->IsInitialized());
  EXPECT_EQ(manager->Save->Level, 1);
  EXPECT_TRUE(capture.Contains("The backup " + only + " does not load either"));
  // Even with nothing to restore, the unreadable file is set aside, not deleted, and the log says
  // where.
  EXPECT_TRUE(capture.Contains("starting a new game, the unreadable file is kept as"));
  EXPECT_FALSE(capture.Contains("Restored the save from"));
}

}  // namespace
