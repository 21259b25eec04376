// Faults that lost progress or paid wrong amounts: an unreadable or unwritable save, a second
// resume while the welcome-back popup is open, rewards from measured rates under prestige and
// the x2 multiplier, and the edges of prestige, time experience, console reloads and panels.
#include "economy_test_support.h"

#include <fmt/format.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

class ProgressFaultsTest : public ManagerFixture {
 protected:
  // The name carries the time to the second, so a test has to build it while the economy clock
  // reads the same second as when Boot moves the save.
  std::string AsideName() {
    base::DateTime now = EconomyUtcNow();
    return fmt::format("save.json.corrupt-{:04}{:02}{:02}T{:02}{:02}{:02}Z", now.Year(),
                       now.Month(), now.Day(), now.Hour(), now.Minute(), now.Second());
  }
  // Searching backwards from position 0 can match at the very start of a line and nowhere else, so
  // a message that merely quotes the prefix further on is not counted.
  static int CountLines(const engine::LogCapture& capture, engine::LogLevel level,
                        const std::string& prefix) {
    int n = 0;
    for (const auto& line : capture.Lines())
      if (line.level == level && line.text.rfind(prefix, 0) == 0) ++n;
    return n;
  }
};

TEST_F(ProgressFaultsTest, ASaveThatCannotBeReadIsMovedAsideNotOverwritten) {
  // Reading a directory fails as a permission error does, and root reads every file.
  fs::create_directories(DataDir() / "save.json");
  // The file inside serves as a marker: it can be found again under the new name if the folder was
  // moved whole.
  std::ofstream(DataDir() / "save.json" / "inside") << "old progress";
  std::string aside = AsideName();
  Boot();
  ASSERT_TRUE(manager->IsInitialized());
  EXPECT_EQ(platform::Files::ReadFile(DataDir() / aside / "inside"), "old progress");
  EXPECT_TRUE(manager->SavingDisabledReason().empty());
  // With the folder gone from the name save.json, an ordinary file can be written there, and the
  // next line proves that it parses as a save.
  manager->SaveGame();
  EXPECT_TRUE(JSONUtils::FromJson<IdleGameSave<PrinterSceneSave>>(ReadSave()));
}

TEST_F(ProgressFaultsTest, WhenTheUnreadableSaveCannotBeMovedTheGameRunsWithoutSaving) {
  // AsideName has to be taken before Boot here too, because the obstacle must sit at exactly the
  // name Boot will pick.
  fs::create_directories(DataDir() / "save.json");
  std::ofstream(DataDir() / "save.json" / "inside") << "old progress";
  // The name it would be moved to is taken by a folder that is not empty: the rename fails.
  fs::create_directories(DataDir() / AsideName() / "taken");
  // The capture has to exist before Boot, since the error is logged while the game starts.
  engine::LogCapture capture;
  Boot();
  ASSERT_TRUE(manager->IsInitialized());
  EXPECT_NE(manager->SavingDisabledReason().find("could not be read"), std::string::npos);
  EXPECT_EQ(CountLines(capture, engine::LogLevel::Error, "Running without saving: "), 1);
  ASSERT_EQ(hud.savingDisabled.size(), 1u);
  // Three things that could touch the file follow: a gain that changes progress, an explicit save
  // and a console command that changes the level. None of them may replace the folder, or the
  // progress still inside it would be lost.
  manager->GainCurrency(HugeNumber(500), -1);
  manager->SaveGame();
  platform::DebugConsole::Instance().Execute("SetLevel 4");
  EXPECT_EQ(platform::Files::ReadFile(DataDir() / "save.json" / "inside"), "old progress");
  EXPECT_FALSE(fs::is_regular_file(DataDir() / "save.json"));
}

// Five failures with one cause give one error line. A success in between ends that silence, so the
// same cause is reported again and the count goes from 1 to 2.
TEST_F(ProgressFaultsTest, AFailingSaveIsLoggedOnceUntilItsCauseChangesOrItSucceeds) {
  Boot();
  // Boot has to have saved successfully first, so that the false checked below comes from the
  // blocked writes and not from the starting state.
  ASSERT_EQ(manager->LastSaveSucceeded(), true);
  // A folder in place of the file makes every rename over it fail.
  fs::remove(DataDir() / "save.json");
  fs::create_directories(DataDir() / "save.json" / "x");
  engine::LogCapture capture;
  for (int i = 0; i < 5; ++i) manager->SaveGame();
  EXPECT_EQ(CountLines(capture, engine::LogLevel::Error, "Could not write the save file"), 1);
  EXPECT_EQ(manager->LastSaveSucceeded(), false);
  // No temporary file is left behind by the failed attempts.
  for (const auto& entry : fs::directory_iterator(DataDir()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
  // Removing the folder with its contents clears the cause; the next save must both succeed and
  // log that writing works again.
  fs::remove_all(DataDir() / "save.json");
  manager->SaveGame();
  EXPECT_EQ(manager->LastSaveSucceeded(), true);
  EXPECT_TRUE(capture.Contains("The save file save.json is written again"));
  fs::remove(DataDir() / "save.json");
  fs::create_directories(DataDir() / "save.json" / "x");
  manager->SaveGame();
  EXPECT_EQ(CountLines(capture, engine::LogLevel::Error, "Could not write the save file"), 2);
}

// The clean-up goes by the save's own file name followed by .tmp-, so a temporary file belonging
// to another file stays.
TEST_F(ProgressFaultsTest, TemporaryFilesOfAnInterruptedSaveAreRemovedAtStart) {
  WriteSave(R"({"Level":7})");
  // The text breaks off in the middle of a key, as a write cut short would leave it. Level 7 below
  // shows that the complete save was loaded instead.
  std::ofstream(DataDir() / "save.json.tmp-AbC123") << "{\"Lev";
  std::ofstream(DataDir() / "other.json.tmp-AbC123") << "not ours";
  Boot();
  EXPECT_EQ(manager->Save->Level, 7);
  EXPECT_FALSE(fs::exists(DataDir() / "save.json.tmp-AbC123"));
  EXPECT_TRUE(fs::exists(DataDir() / "other.json.tmp-AbC123"));
}

TEST_F(ProgressFaultsTest, ProgressIsSavedEveryThirtySecondsOfPlayWhenItChanged) {
  Boot();
  // Reads the balance from the file and not from memory, so it shows what was really written. A
  // file that does not parse gives -1, which equals none of the balances expected below.
  auto savedBalance = [this] {
    auto saved = JSONUtils::FromJson<IdleGameSave<PrinterSceneSave>>(ReadSave());
    return saved ? saved->scenes.at(0).currencyBalance : HugeNumber(-1);
  };
  std::string first = ReadSave();
  RunFor(40);  // nothing changed: nothing written
  EXPECT_EQ(ReadSave(), first);
  manager->GainCurrency(HugeNumber(123), -1, std::nullopt, 0, true);
  RunFor(0.2);  // the last save is older than thirty seconds: written at once
  EXPECT_EQ(savedBalance(), HugeNumber(123));
  // The previous save happened within the last 0.2 seconds, so this gain has to wait. After 20
  // seconds the file still holds 123; 11 more bring the wait to about 31 seconds, past the limit,
  // and 123 + 100 = 223 is written.
  manager->GainCurrency(HugeNumber(100), -1, std::nullopt, 0, true);
  RunFor(20);
  EXPECT_EQ(savedBalance(), HugeNumber(123));  // at most one save per thirty seconds
  RunFor(11);
  EXPECT_EQ(savedBalance(), HugeNumber(223));
  EXPECT_FALSE(manager->HasUnsavedChanges());
}

// The second resume must neither open another popup nor replace the first amount with the gain of
// the last minute. The popup grows to cover the whole absence: 7200 + 60 = 7260 seconds, so about
// 239580 instead of 237600.
TEST_F(ProgressFaultsTest, ASecondResumeAddsToTheOpenWelcomeBackPopup) {
  Boot(100);
  clock_->AdvanceSeconds(2 * 3600);
  manager->DisplayAwayBonus();
  ASSERT_EQ(hud.welcomeBacks.size(), 1u);
  HugeNumber first = hud.welcomeBacks[0].gain;  // 100 x 7200 x 0.33
  EXPECT_TRUE(Near(first, 100 * 7200 * 0.33f)) << first;
  // The test has to set this itself: it is how the manager learns that the first popup is still on
  // screen when the second resume comes.
  hud.welcomeBackOpen = true;  // not claimed yet
  clock_->AdvanceSeconds(60);
  manager->DisplayAwayBonus();
  ASSERT_EQ(hud.welcomeBacks.size(), 1u);
  EXPECT_TRUE(Near(hud.welcomeBacks[0].gain, 100 * 7260 * 0.33f)) << hud.welcomeBacks[0].gain;
}

// Rewards priced from a measured rate: the rate already holds prestige (the nominal collector is
// fed amount x prestige) and the formulas count the x2 where it ran.
TEST_F(ProgressFaultsTest, RewardsFromRatesPayWhatTheyShowOnceUnderPrestigeAndMultiplier) {
  Boot(100);
  manager->Save->PrestigeMultiplier = 2;
  // The time is given in minutes, so the x2 runs for the whole of this first part.
  manager->Save->AddMultiplierTime(30);
  HugeNumber before = manager->CurrentSceneBalance();
  manager->TriggerBonus("CashBonus");
  ASSERT_EQ(hud.bonuses.size(), 1u);
  EXPECT_EQ(hud.bonuses[0].bonus, HugeNumber(3000));  // 30 s of 100 a second
  // Prestige 2 and the x2 are both active while the reward is paid. Applying them again here would
  // turn 3000 into 3000 x 2 x 2 = 12000, so the balance must grow by exactly the amount shown.
  manager->GainReward(hud.bonuses[0].bonus);
  EXPECT_EQ(manager->CurrentSceneBalance() - before, HugeNumber(3000));  // was 12k
  EXPECT_EQ(manager->Save->Xp, HugeNumber(3000));

  // Fast-forward: the rate's prestige is not applied a second time (was 720k).
  manager->Save->MultiplierDuration = 0;
  // With duration and start both cleared the x2 is off, which leaves 100 a second x 3600 seconds =
  // 360000. Prestige is still 2 and must not double that.
  manager->Save->MultiplierStart = base::DateTime();
  manager->FastForward(3600);
  ASSERT_EQ(hud.fastForwards.size(), 1u);
  EXPECT_EQ(hud.fastForwards[0].bonus, HugeNumber(360000));

  // GainMultiplier, which the rate does not hold, still applies once.
  manager->GainMultiplier = 1.5f;
  before = manager->CurrentSceneBalance();
  // 1000 x 1.5 = 1500. Prestige is still 2 at this point, so a result of 3000 would mean that it
  // was applied to the reward as well.
  manager->GainReward(HugeNumber(1000));
  EXPECT_EQ(manager->CurrentSceneBalance() - before, HugeNumber(1500));
}

// A measured rate of 0 has no prestige in it, so here the factor has to be applied explicitly. The
// floor comes to 36000 for the 3600 seconds, 10 for each second, and prestige 2 makes it 72000.
TEST_F(ProgressFaultsTest, AFastForwardOnASceneThatEarnsNothingPaysTheFloorTimesPrestige) {
  Boot(0);
  manager->Save->PrestigeMultiplier = 2;
  manager->FastForward(3600);
  ASSERT_EQ(hud.fastForwards.size(), 1u);
  EXPECT_EQ(hud.fastForwards[0].bonus, HugeNumber(72000));
}

TEST_F(ProgressFaultsTest, TheFriendlyCashBonusPaysTheAmountItAnnounced) {
  Boot(100);
  manager->UseFriendlyPopUps = true;
  manager->BonusPrefabs.push_back(BonusTemplate{});
  manager->BonusPrefabs.back().BonusId = "CashBonus";
  manager->Save->PrestigeMultiplier = 2;
  manager->Save->AddMultiplierTime(10);
  manager->TriggerBonus("CashBonus");
  ASSERT_EQ(hud.friendly.size(), 1u);
  // The amount is optional, so it must be known to be there before it is dereferenced below.
  ASSERT_TRUE(hud.friendly[0].amount);
  // 9000 is 90 seconds' worth at 100 a second. The payment must match it although prestige 2 and
  // the x2 are active; counting both again would give 36000.
  EXPECT_EQ(*hud.friendly[0].amount, HugeNumber(9000));
  // Read after the offer and just before its action runs, so the difference is what the action
  // itself paid.
  HugeNumber before = manager->CurrentSceneBalance();
  hud.friendly[0].actionAfterPopUp();
  EXPECT_EQ(manager->CurrentSceneBalance() - before, HugeNumber(9000));  // was 36k
}

TEST_F(ProgressFaultsTest, PrestigeSavesLevelOneWithNoExperience) {
  Boot();
  manager->Save->Level = 12;
  manager->Save->Xp = HugeNumber(5, 3);
  manager->PrestigeUp(1.5f);
  // No SaveGame is called in between, so PrestigeUp has to write the file itself, and has to reset
  // level and experience before it does. Otherwise a restart would bring back level 12 together
  // with the new prestige.
  auto saved = JSONUtils::FromJson<IdleGameSave<PrinterSceneSave>>(ReadSave());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->Level, 1);
  EXPECT_EQ(saved->Xp, HugeNumber());
  EXPECT_EQ(saved->PrestigeMultiplier, 1.5f);
}

TEST_F(ProgressFaultsTest, TimeExperienceWithNoTimePerLevelGivesNoExperienceAndOneWarning) {
  // Create and Start are called separately so that the setting and the log capture are in place
  // before the manager starts.
  Create();
  manager->UseTimeAsXP = true;  // Min and Max seconds to level up stay 0
  engine::LogCapture capture;
  manager->Start();
  RunFor(2);
  // Levelling up moves on to another level that has no time either, which must not repeat the
  // warning.
  manager->LevelUp();
  RunFor(2);
  EXPECT_EQ(manager->Save->Xp, HugeNumber());
  EXPECT_EQ(
      CountLines(capture, engine::LogLevel::Warning, "UseTimeAsXP needs a positive time per level"),
      1);
  // Dividing by a level time of 0 gives infinity, which JSON has no number for, so it must not
  // reach the file.
  EXPECT_EQ(ReadSave().find("Infinity"), std::string::npos);
}

// An ordinary save is skipped while a tutorial runs, but a console reload reads its state back
// from the file. It therefore has to write in spite of the tutorial, or the change it was asked
// for would be lost.
TEST_F(ProgressFaultsTest, ConsoleReloadsWriteTheSaveEvenDuringATutorial) {
  Boot();
  manager->Save->CurrentTutorial = 0;
  manager->SaveGame();  // a tutorial runs: nothing written
  EXPECT_EQ(ReadSave().find("\"CurrentTutorial\":0"), std::string::npos);
  platform::DebugConsole& console = platform::DebugConsole::Instance();
  ASSERT_TRUE(console.Execute("SetPanel B").ok);
  EXPECT_NE(ReadSave().find("\"ABTestPanel\":\"B\""), std::string::npos);
  // The loaded save is itself in the middle of a tutorial, so LoadSave cannot rely on the ordinary
  // save either.
  platform::Files::Instance().WriteData("other.json", R"({"Level":9,"CurrentTutorial":2})");
  ASSERT_TRUE(console.Execute("LoadSave other.json").ok);
  // The comma after the 9 keeps a level such as 90 from matching.
  EXPECT_NE(ReadSave().find("\"Level\":9,"), std::string::npos);
}

TEST_F(ProgressFaultsTest, ANewSaveTakesItsDiamondsFromThePanel) {
  config.panel = "Rich";
  // The panel changes the base amount during Boot. Finding 250 in the new save proves that the
  // panel is applied before the save takes its diamonds.
  config.onApply = [this](const std::string&) {
    manager->EconomySettings.HardCurrencyBaseAmount = 250;
  };
  Boot();
  EXPECT_EQ(manager->Save->HardCurrencyBalance, 250);
  // A save read from the file keeps its own diamonds.
  manager->Save->HardCurrencyBalance = 7;
  manager->SaveGame();
  // The first manager is shut down and released before the second Boot, which applies the panel
  // again. The stored 7 must survive that and not go back to 250.
  manager->OnDestroy();
  manager.reset();
  Boot();
  EXPECT_EQ(manager->Save->HardCurrencyBalance, 7);
}

TEST_F(ProgressFaultsTest, AnUpgradePastTheStoredLevelsGrowsThemAndLands) {
  Boot();
  UpgradeSetting extra;
  extra.Name = "Late upgrade";
  manager->EconomySettings.Upgrades.push_back(extra);  // the scene save holds three levels
  // Guards the premise of the test: index 3 lies one past the end of the three stored levels.
  ASSERT_EQ(manager->CurrentSceneSave()->upgradesLevel->size(), 3u);
  manager->Upgrade(3, false);
  EXPECT_EQ(manager->CurrentSceneSave()->GetUpgradeLevel(3), 2);
  // The missing entry is first filled in with the starting level 1 and then raised to 2, while the
  // other three upgrades keep their levels.
  EXPECT_EQ(*manager->CurrentSceneSave()->upgradesLevel, (std::vector<int>{1, 1, 1, 2}));
}

}  // namespace

namespace {

class UntestedBranchesTest : public ManagerFixture {
 protected:
  // A scene that records the bonuses the manager hands to it.
  struct BonusScene : RateScene {
    // Not owned. It has to be set before a bonus arrives, because TriggerBonus uses it without a
    // check.
    std::vector<std::string>* seen = nullptr;
    // The copy takes the pointer along, so bonuses given to a clone land in the same list as those
    // given to the original, and the test can watch either.
    std::unique_ptr<IdleScene> Clone() const override {
      auto copy = std::make_unique<BonusScene>(*this);
      copy->MarkAsCloneOf(*this);
      return copy;
    }
    void TriggerBonus(const std::string& id) override { seen->push_back(id); }
  };
};

TEST_F(UntestedBranchesTest, OverriddenCashAndSpeedBonusesGoToTheScene) {
  Create(100);
  std::vector<std::string> seen;
  auto scene = std::make_shared<BonusScene>();
  scene->rate = 100;
  scene->seen = &seen;
  // The scene is swapped in between Create and Start, so that the manager starts with the
  // recording scene.
  manager->Scenes[0] = scene;
  manager->Start();
  // A bonus with its override set goes to the scene, and so does an id that is neither cash nor
  // speed, even with no override. The expected result is one entry in the list or none.
  struct Case {
    bool overrideCash, overrideSpeed;
    const char* id;
    bool toScene;
  } const cases[] = {
      {true, false, "CashBonus", true},  {false, false, "CashBonus", false},
      {false, true, "SpeedBonus", true}, {false, false, "SpeedBonus", false},
      {false, false, "Other", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    manager->OverrideCashBonus = c.overrideCash;
    manager->OverrideSpeedBonus = c.overrideSpeed;
    seen.clear();
    hud.bonuses.clear();
    manager->TriggerBonus(c.id);
    EXPECT_EQ(seen.size(), c.toScene ? 1u : 0u);
    // The whole condition before the question mark decides: a popup is expected for CashBonus
    // without its override. SpeedBonus without its override reaches neither the scene nor this
    // list.
    EXPECT_EQ(hud.bonuses.size(), std::string(c.id) == "CashBonus" && !c.toScene ? 1u : 0u);
  }
}

TEST_F(UntestedBranchesTest, AScenesUnlockWithSkipComesLevelsEarly) {
  Boot();
  IdleScene& second = Template(2);  // unlocks at level 6
  manager->SkipWorldWithAdLevelTrigger = 5;
  // The skip opens 6 - 5 = 1, so level 1 is the first that qualifies and level 0 just misses. At
  // level 6 the ordinary unlock holds, and the skip check stays true as well.
  struct Case {
    int level;
    bool unlockable, withSkip;
  } const cases[] = {{0, false, false}, {1, false, true}, {5, false, true}, {6, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    manager->Save->Level = c.level;
    EXPECT_EQ(second.IsUnlockable(), c.unlockable);
    EXPECT_EQ(second.IsUnlockableWithSkip(), c.withSkip);
  }
  // Asking for the scene's save with true creates it, and having a save is what makes the scene
  // count as unlocked.
  manager->Save->GetSceneSave(2, true);  // an unlocked scene is no longer offered
  EXPECT_FALSE(second.IsUnlockableWithSkip());
}

TEST_F(UntestedBranchesTest, ResetLogInBonusRestartsTheCycleAndSaves) {
  Boot();
  manager->Save->LastCollectLogInBonus = base::DateTime(2025, 12, 30, 0, 0, 0);
  manager->Save->FirstDayCollectLogInBonus = base::DateTime(2025, 12, 25, 0, 0, 0);
  manager->ResetLogInBonus();
  // A default date stands for never collected. Both dates have to be cleared, or the next
  // collection would be counted from the old first day.
  EXPECT_EQ(manager->Save->LastCollectLogInBonus, base::DateTime());
  EXPECT_EQ(manager->Save->FirstDayCollectLogInBonus, base::DateTime());
  // Read without a SaveGame call, so the reset has to have written the file on its own.
  EXPECT_NE(ReadSave().find("\"LastCollectLogInBonus\":\"0001-01-01T00:00:00\""),
            std::string::npos);
}

}  // namespace

namespace {

class SavesOneWayTest : public ManagerFixture {};

// The save records take what they need from the manager as values; a file that lacks the
// diamonds still gets the economy's base amount, and ResetSave starts with it too.
TEST_F(SavesOneWayTest, NewAndOldSavesGetTheBaseDiamondsFromTheManager) {
  // The file has a level but no diamonds, so the level must come from the file and the diamonds
  // from the manager.
  WriteSave(R"({"Level":3})");
  Create();
  // Set before Start, because the save is loaded there and the missing amount is filled in from
  // this value.
  manager->EconomySettings.HardCurrencyBaseAmount = 70;
  manager->Start();
  EXPECT_EQ(manager->Save->Level, 3);
  EXPECT_EQ(manager->Save->HardCurrencyBalance, 70);
  ASSERT_TRUE(platform::DebugConsole::Instance().Execute("ResetSave").ok);
  EXPECT_EQ(manager->Save->HardCurrencyBalance, 70);
  EXPECT_NE(ReadSave().find("\"HardCurrencyBalance\":70,"), std::string::npos);
}

TEST_F(SavesOneWayTest, LeavingASceneStampsWhatTheManagerMeasured) {
  Boot(100);
  manager->Save->AddMultiplierTime(2);
  manager->GainCurrency(HugeNumber(600), -1, engine::Vector3{0, 0, 0}, 1, false);
  RunFor(10.5);
  // Taken before leaving, to have the manager's own figures to compare with what the scene save is
  // stamped with.
  IdleSceneSave::Visit visit = manager->CurrentVisit();
  manager->LeaveCurrentScene();
  const IdleSceneSave& save = *manager->CurrentSceneSave();
  EXPECT_EQ(save.LastVisit, EconomyUtcNow());
  EXPECT_EQ(save.RemainingMultiplier, visit.remainingMultiplierSeconds);
  // Two minutes of multiplier are 120 seconds, and 10.5 of them have been played, which leaves
  // about 109.5. The tolerance allows for the size of the time steps.
  EXPECT_NEAR(save.RemainingMultiplier, 120 - 10.5, 0.2);
  EXPECT_EQ(save.baseNominalGain, manager->GetAverageNominalGains());
  EXPECT_EQ(save.baseActualGain, manager->GetAverageActualGains());
  EXPECT_FLOAT_EQ(manager->GetUpgradeRatio(0), 0);
  manager->Upgrade(0, false);
  // The ratio counts steps above the starting level 1: none before the upgrade, and one step out
  // of 24 at level 2.
  EXPECT_FLOAT_EQ(manager->GetUpgradeRatio(0), 1.0f / 24);
}

}  // namespace

namespace {

class AsideNamesTest : public ManagerFixture {};

// The name is exact to the second, so two broken saves can claim the same one. The later file gets
// -1 appended, and both contents stay readable.
TEST_F(AsideNamesTest, ASecondUnreadableSaveInTheSameSecondDoesNotReplaceTheFirstKeptAside) {
  base::DateTime now = EconomyUtcNow();
  std::string aside = fmt::format("save.json.corrupt-{:04}{:02}{:02}T{:02}{:02}{:02}Z", now.Year(),
                                  now.Month(), now.Day(), now.Hour(), now.Minute(), now.Second());
  platform::Files::Instance().WriteData(aside, "first broken save");
  // This file can be read but is not JSON, so the move aside has to cover text that does not parse
  // as well as a failed read.
  WriteSave("second broken save");
  Boot();
  EXPECT_EQ(platform::Files::Instance().ReadData(aside), "first broken save");
  EXPECT_EQ(platform::Files::Instance().ReadData(aside + "-1"), "second broken save");
}

}  // namespace
