/*
 * Exercises the session backups of the save on a real temporary folder. Each test gets its own
 * folder, installed as the file service, and removes it at the end. Sessions are built from fixed
 * UTC times, so file names and their order can be predicted. Texts are stored through Keep, then
 * read back through the list of backups or the search for the newest one that loads. Captured log
 * lines show which failures are reported.
 */
#include "economy/save_backups.h"

#include "platform/engine/log.h"
#include "platform/files.h"
#include "platform/service_slot.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SaveBackupsTest : public ::testing::Test {
 protected:
  SaveBackupsTest()
      : dir_(MakeDir()), files_(std::make_shared<platform::Files>(dir_, PI_SOURCE_DIR "/assets")) {}
  ~SaveBackupsTest() override { fs::remove_all(dir_); }

  static fs::path MakeDir() {
    // mkdtemp writes the unique ending over the X characters in place, so it needs a string it may
    // change.
    std::string pattern = (fs::temp_directory_path() / "pi-backups-XXXXXX").string();
    return ::mkdtemp(pattern.data());
  }
  static SaveBackups Session(int hour) {
    return SaveBackups(base::DateTime(2026, 12, 24, hour, 5, 9, base::DateTimeKind::Utc));
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& e : SaveBackups::List()) names.push_back(e.file);
    return names;
  }

  // Must be declared before files_: members are initialised in this order, and the file service is
  // built from this path.
  fs::path dir_;
  platform::ScopedService<platform::Files> files_;
};

TEST_F(SaveBackupsTest, EachSessionKeepsItsNewestSaveAndOnlyThreeSessionsStay) {
  SaveBackups first = Session(1);
  EXPECT_EQ(first.SessionFile(), "backups/save-20261224T010509Z.json");
  first.Keep("one");
  first.Keep("one, later");  // the same session replaces its own backup
  // Each pass is a new session. The fourth, at hour 4, pushes out the backup of hour 1, and the
  // list runs from newest to oldest.
  for (int hour : {2, 3, 4}) Session(hour).Keep("session " + std::to_string(hour));

  EXPECT_EQ(Names(), (std::vector<std::string>{"backups/save-20261224T040509Z.json",
                                               "backups/save-20261224T030509Z.json",
                                               "backups/save-20261224T020509Z.json"}));
  EXPECT_EQ(platform::Files::Instance().ReadData(Names()[0]), "session 4");
}

TEST_F(SaveBackupsTest, NewestLoadableSkipsBackupsThatDoNotLoad) {
  Session(1).Keep("good old");
  Session(2).Keep("good");
  Session(3).Keep("broken");
  // Its time of 09:00 is later than the others, so it would be tried first if the ending were not
  // checked.
  fs::create_directories(dir_ / "backups" / "save-20261224T090000Z.json.tmp");  // not a backup
  engine::LogCapture log;
  // The search goes from newest to oldest: hour 3 is refused and logged, hour 2 is accepted, and
  // hour 1 is not needed although it would load.
  auto restored = SaveBackups::NewestLoadable([](const std::string& t) { return t != "broken"; });
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->file, "backups/save-20261224T020509Z.json");
  EXPECT_EQ(restored->text, "good");
  EXPECT_TRUE(log.Contains("The backup backups/save-20261224T030509Z.json does not load either"));

  EXPECT_FALSE(SaveBackups::NewestLoadable([](const std::string&) { return false; }));
}

TEST_F(SaveBackupsTest, NoFolderMeansNoBackups) {
  EXPECT_TRUE(SaveBackups::List().empty());
  EXPECT_FALSE(SaveBackups::NewestLoadable([](const std::string&) { return true; }));
}

TEST_F(SaveBackupsTest, AFailingDiskIsLoggedOnceAndNeverThrown) {
  // A file where the folder should be makes every write fail the same way.
  platform::Files::Instance().WriteData("backups", "not a folder");
  engine::LogCapture log;
  SaveBackups session = Session(5);
  EXPECT_NO_THROW(session.Keep("a"));
  EXPECT_NO_THROW(session.Keep("b"));
  int warnings = 0;
  for (const auto& line : log.Texts())
    if (line.rfind("Could not keep a backup of the save: ", 0) == 0) ++warnings;
  EXPECT_EQ(warnings, 1);

  // Once the blocking file is gone, the same session object must recover by itself, create the
  // folder and report it.
  fs::remove(dir_ / "backups");
  session.Keep("c");
  EXPECT_TRUE(log.Contains("Save backups are kept again"));
  EXPECT_EQ(platform::Files::Instance().ReadData(session.SessionFile()), "c");
}

}  // namespace
