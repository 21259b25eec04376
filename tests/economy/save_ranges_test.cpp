// Values from an edited save or a strange clock: clamped into range with a warning naming the
// member, and dates that saturate instead of stopping the start-up.
#include "economy/save_ranges.h"
#include "economy_test_support.h"

namespace {

class SaveRangesTest : public ManagerFixture {
 protected:
  // Ends the running manager, if any, and leaves a save of [members] for the next boot.
  void RestartWith(const char* members) {
    // The old manager is ended before the new file is written, so nothing it does while closing
    // can replace that file.
    if (manager) {
      manager->OnDestroy();
      manager.reset();
    }
    // Only the members under test are written. The rest load with their new-save values, so a
    // warning about the tested member comes from the value given here.
    WriteSave(std::string("{") + members + "}");
  }
};

TEST_F(SaveRangesTest, OutOfRangeNumbersAreClampedWithAWarningNamingTheMember) {
  struct Case {
    const char* json;  // members of the save, or of its one scene with "scene:"
    const char* member;
    std::function<bool(const IdleGameSave<PrinterSceneSave>&)> kept;
  };
  using S = const IdleGameSave<PrinterSceneSave>&;
  // The fallback depends on the member: a level below range becomes 1, durations and balances
  // become 0, and a zero PrestigeMultiplier becomes 1, since 0 would wipe out whatever it
  // multiplies. For an infinite one the test asks only for a finite result.
  const std::vector<Case> cases = {
      {R"("Level":2147483647)", "Level", [](S s) { return s.Level == save_ranges::kMaxLevel; }},
      {R"("Level":-5)", "Level", [](S s) { return s.Level == 1; }},
      {R"("Xp":{"mantis":"NaN","exponent":0})", "Xp", [](S s) { return s.Xp == HugeNumber(); }},
      {R"("Xp":{"mantis":-3,"exponent":2})", "Xp", [](S s) { return s.Xp == HugeNumber(); }},
      {R"("OpenHours":600000.0)", "OpenHours",
       [](S s) { return s.OpenHours == save_ranges::kMaxOpenHours; }},
      {R"("OpenHours":"NaN")", "OpenHours", [](S s) { return s.OpenHours == 0; }},
      {R"("MultiplierDuration":-1e30)", "MultiplierDuration",
       [](S s) { return s.MultiplierDuration == 0; }},
      {R"("MultiplierDuration":1e30)", "MultiplierDuration",
       [](S s) { return s.MultiplierDuration == save_ranges::kMaxDurationMinutes; }},
      {R"("HardCurrencyBalance":-40)", "HardCurrencyBalance",
       [](S s) { return s.HardCurrencyBalance == 0; }},
      {R"("PrestigeMultiplier":"Infinity")", "PrestigeMultiplier",
       [](S s) { return std::isfinite(s.PrestigeMultiplier); }},
      {R"("PrestigeMultiplier":0.0)", "PrestigeMultiplier",
       [](S s) { return s.PrestigeMultiplier == 1; }},
      {R"("CurrentTutorial":-7)", "CurrentTutorial", [](S s) { return s.CurrentTutorial == -1; }},
      {R"("scenes":[{"RemainingMultiplier":-632.6}])", "scenes[0].RemainingMultiplier",
       [](S s) { return s.scenes[0].RemainingMultiplier == 0; }},
      {R"("scenes":[{"currencyBalance":{"mantis":"-Infinity","exponent":0}}])",
       "scenes[0].currencyBalance",
       [](S s) { return s.scenes[0].currencyBalance == HugeNumber(); }},
      {R"("scenes":[{"upgradesLevel":[1,0,2147483647]}])", "scenes[0].upgradesLevel[1]",
       [](S s) {
         // Both the 0 and the huge last entry are corrected, but the case looks only for the
         // warning that names index 1.
         return *s.scenes[0].upgradesLevel == std::vector<int>{1, 1, save_ranges::kMaxLevel};
       }},
      {R"("scenes":[{"PrintHeight":"NaN"}])", "scenes[0].PrintHeight",
       [](S s) { return s.scenes[0].PrintHeight == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    RestartWith(c.json);
    // Started after the previous manager has closed and before Boot, so it holds the lines of this
    // start-up only.
    engine::LogCapture capture;
    Boot();
    ASSERT_TRUE(manager->IsInitialized());
    EXPECT_TRUE(c.kept(*manager->Save));
    bool named = false;
    // Matching the full prefix up to " = " keeps one member from passing on the warning of another
    // whose name merely starts the same. Other warnings may appear as well.
    for (const auto& line : capture.Lines())
      if (line.level == engine::LogLevel::Warning &&
          line.text.rfind(std::string("Save member ") + c.member + " = ", 0) == 0)
        named = true;
    EXPECT_TRUE(named) << c.member;
  }
}

TEST_F(SaveRangesTest, AHugeLevelLevelsUpWithoutOverflowAndStartsAtOnce) {
  WriteSave(R"({"Level":1000000000})");
  Boot();
  ASSERT_TRUE(manager->IsInitialized());
  EXPECT_EQ(manager->Save->Level, save_ranges::kMaxLevel);
  manager->LevelUp();  // no signed overflow at the top
  // The limit applies when a save is loaded, not when levelling up, so the level may go one past
  // it in play.
  EXPECT_EQ(manager->Save->Level, save_ranges::kMaxLevel + 1);
  EXPECT_GT(manager->GetXpForLevel(manager->Save->Level + 1), HugeNumber(1, 1000));
}

TEST_F(SaveRangesTest, SavedDatesAtTheEndsOfTimeNeverStopTheStartUp) {
  struct Case {
    const char* json;
    bool multiplierOn;
  } const cases[] = {
      {R"("MultiplierStart":"9999-12-31T23:59:59Z","MultiplierDuration":60.0)", false},
      // A start after now is no multiplier running (it used to run for a year).
      {R"("MultiplierStart":"2027-01-01T12:00:00Z","MultiplierDuration":60.0)", false},
      {R"("MultiplierStart":"2026-01-01T11:30:00Z","MultiplierDuration":1e30)", true},
      {R"("MultiplierStart":"0001-01-01T00:00:00","MultiplierDuration":-1e30)", false},
      {R"("LastCollectLogInBonus":"9999-12-31T23:59:59","LastClaimHardCurrencyDate":"9999-12-31T23:59:59")",
       false},
  };
  // In the third case the start is in the past and the duration of 1e30 is cut to the allowed
  // maximum, so the multiplier is running. The others are off because the start lies in the
  // future, the negative duration becomes 0, or no multiplier was saved.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    RestartWith(c.json);
    Boot();
    ASSERT_TRUE(manager->IsInitialized());
    EXPECT_EQ(manager->Save->IsMultiplierOn(), c.multiplierOn);
    // The results of these calls are not looked at; they do date arithmetic on the saved values
    // and must come back without an exception.
    manager->FastForward(3600);
    manager->TryOpenDailyRewardBonus();
    manager->RemainingClaimHardCurrencyTime();
    // 3650000 days is about 10000 years, which takes any date past the year 9999, so the sum has
    // to saturate.
    platform::DebugConsole::Instance().Execute("AddDaysToCollectLogInBonusDate 3650000");
    EXPECT_GE(manager->Save->RemainingMultiplierTime(), base::TimeSpan::Zero());
  }
}

TEST_F(SaveRangesTest, TheAwayGainCountsTheMultiplierOnlyForTheTimeAway) {
  Boot(100);
  struct Case {
    float remaining;
    double expected;  // 10 minutes away at 100 a second
  } const cases[] = {
      {120, 100 * (240 + 480) * 0.33f},
      {-632.6f, 100 * 600 * 0.33f},
      {std::nanf(""), 100 * 600 * 0.33f},
      {1e9f, 100 * 1200 * 0.33f},
  };
  // The multiplier doubles the gain for the seconds it still had. With 120 of 600 seconds left,
  // that is 120 * 2 + 480 = 720 seconds' worth, so 100 * 720 * 0.33 = 23760. Negative and NaN
  // count as none (600), and 1e9 is cut to the time away (600 * 2 = 1200).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remaining);
    // Both fields are set on the running manager, after loading has done its clamping, so the away
    // calculation has to cope with the bad values itself. Resetting the visit each time keeps
    // every case at ten minutes.
    manager->CurrentSceneSave()->LastVisit = EconomyUtcNow().AddMinutes(-10);
    manager->CurrentSceneSave()->RemainingMultiplier = c.remaining;
    // Emptied so that entry 0 below belongs to this case.
    hud.welcomeBacks.clear();
    manager->DisplayAwayBonus();
    ASSERT_EQ(hud.welcomeBacks.size(), 1u);
    EXPECT_TRUE(Near(hud.welcomeBacks[0].gain, c.expected)) << hud.welcomeBacks[0].gain;
  }
}

}  // namespace
