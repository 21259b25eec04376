// Every file operation of the manager's save, load and keep-aside failed in turn (ENOSPC, EIO,
// EACCES at each call): the last good save stays on disk and loads, the error is reported once,
// and no exception leaves the start-up or a frame.
#include "economy/save_backups.h"
#include "economy_test_support.h"
#include "platform/faulty_file_system_calls.h"

#include <cstring>
#include <iostream>
#include <map>

namespace {

namespace fs = std::filesystem;
using Save = IdleGameSave<PrinterSceneSave>;

constexpr int kGoodLevel = 5;
constexpr const char* kOldBackup = "backups/save-20200101T000000Z.json";

class SaveFaultsWalkTest : public ManagerFixture {
 protected:
  // The text of a save at kGoodLevel, as the game writes it.
  std::string GoodSave() {
    Boot();
    platform::DebugConsole::Instance().Execute("SetLevel " + std::to_string(kGoodLevel));
    std::string text = ReadSave();
    EndSession();
    return text;
  }
  void EndSession() {
    if (!manager) return;
    manager->OnDestroy();
    manager.reset();
  }
  // A data folder holding [save] as save.json and the good save as an older session's backup.
  void Lay(const std::string& save, const std::string& good) {
    fs::remove_all(DataDir());
    WriteSave(save);
    platform::Files::Instance().WriteData(kOldBackup, good);
    clock_->AdvanceSeconds(3600);  // each case is a session of its own
  }
  // The last good progress is on disk when save.json, or failing that a backup, loads at
  // kGoodLevel or beyond.
  static bool GoodProgressOnDisk() {
    platform::Files& files = platform::Files::Instance();
    auto atGoodLevel = [](const std::string& text) {
      std::unique_ptr<Save> save = JSONUtils::FromJson<Save>(text);
      return save && save->Level >= kGoodLevel;
    };
    if (files.DataExists("save.json") && atGoodLevel(files.ReadData("save.json"))) return true;
    return SaveBackups::NewestLoadable(atGoodLevel).has_value();
  }
  // Log lines that carry the injected error's text.
  static int Reports(const engine::LogCapture& capture, int error) {
    int n = 0;
    for (const auto& line : capture.Lines())
      if (line.text.find(std::strerror(error)) != std::string::npos) ++n;
    return n;
  }

  struct Outcome {
    int injected = 0;
    std::map<std::string, int> byCall;  // failed call -> cases
  };
  // Walks N over every failure point of [operation] for each error, after [prepare] each time.
  void Walk(const std::string& name, const std::function<void()>& prepare,
            const std::function<void()>& operation) {
    for (int error : {ENOSPC, EIO, EACCES}) {
      for (int n = 1;; ++n) {
        SCOPED_TRACE(name + ", " + std::strerror(error) + ", call " + std::to_string(n));
        prepare();
        std::string failed;
        int reports = 0;
        {
          platform_test::FaultyFileSystemCalls faults;
          faults.FailAt(n, error);
          engine::LogCapture capture;
          EXPECT_NO_THROW(operation());
          EXPECT_NO_THROW(for (int i = 0; i < 3; ++i) Frame());
          failed = faults.Failed();
          if (failed.empty()) break;  // n is past the operation's last call
          // Two failures lose nothing and are not errors: a directory sync only hardens a rename
          // that already happened, and closing a file that was only read drops no data.
          const std::vector<std::string>& calls = faults.Calls();
          bool harmless = failed == "directory sync" ||
                          (failed == "close" && n >= 2 && calls[size_t(n) - 2] == "read");
          reports = Reports(capture, error);
          EXPECT_EQ(reports, harmless ? 0 : 1) << "failed " << failed << "\n"
                                               << [&] {
                                                    std::string all;
                                                    for (const auto& line : capture.Lines())
                                                      all += line.text + "\n";
                                                    return all;
                                                  }();
        }
        bool good = GoodProgressOnDisk();
        EXPECT_TRUE(good) << "failed " << failed;
        Outcome& o = outcomes_[name];
        ++o.injected;
        ++o.byCall[failed + ", " + std::strerror(error) + ": " +
                   (good ? "good save on disk" : "GOOD SAVE LOST") + ", reported " +
                   std::to_string(reports) + "x"];
      }
    }
  }
  void TearDown() override {
    int total = 0;
    for (const auto& [operation, o] : outcomes_) {
      std::cout << operation << ": " << o.injected << " faults injected\n";
      for (const auto& [call, count] : o.byCall)
        std::cout << "  " << call << " (" << count << " cases)\n";
      total += o.injected;
    }
    if (total) std::cout << "total faults injected: " << total << "\n";
  }

  std::map<std::string, Outcome> outcomes_;
};

TEST_F(SaveFaultsWalkTest, ASaveThatFailsAnywhereKeepsTheLastGoodOne) {
  std::string good = GoodSave();
  Walk(
      "save",
      [&] {
        EndSession();
        Lay(good, good);
        Boot();
        manager->Save->Level = kGoodLevel + 1;
      },
      [&] { manager->SaveGame(); });
}

TEST_F(SaveFaultsWalkTest, ALoadThatFailsAnywhereBringsTheProgressBack) {
  std::string good = GoodSave();
  Walk(
      "load",
      [&] {
        EndSession();
        Lay(good, good);
        Create();
      },
      [&] { manager->Start(); });
}

TEST_F(SaveFaultsWalkTest, KeepingAnUnreadableSaveAsideThatFailsAnywhereLosesNothing) {
  std::string good = GoodSave();
  Walk(
      "keep-aside",
      [&] {
        EndSession();
        Lay("{\"Level\":", good);
        Create();
      },
      [&] { manager->Start(); });
}

}  // namespace
