// What the HUD answers when the economy or the printer game calls on it, over the real idle
// manager: a second resume joining the open welcome-back gain, the banner of a game running
// without saving, the gain estimator, the completion popup holding level-ups back, and the
// console's ToggleUI.
#include "manager_fixture.h"
#include "platform/engine/canvas.h"
#include "platform/engine/image.h"
#include "ui/pop_up_complete.h"
#include "ui/pop_up_welcome_back.h"

namespace {

namespace fs = std::filesystem;

class HudAnswersTest : public ManagerUiTest {
 protected:
  // An absence of [seconds] ending in a resume.
  void AwayFor(double seconds) {
    world.SetPaused(true);
    clock->AdvanceSeconds(seconds);
    world.SetPaused(false);
  }
  engine::Color ColorOf(const std::string& path) {
    engine::SceneObject* o = world.FindPath(path);
    if (auto* text = o->GetComponent<engine::Text>()) return text->color;
    return o->GetComponent<engine::Image>()->color;
  }
};

constexpr const char* kWB = "HUD/PopUpRoot/PopUpWelcomeBack";

TEST_F(HudAnswersTest, ASecondResumeAddsItsGainToTheOpenWelcomeBackAndOneCollectPaysBoth) {
  Boot();
  AwayFor(600);
  ASSERT_TRUE(hud->PopUpWelcomeBack->IsShown());
  const HugeNumber first = hud->PopUpWelcomeBack->Gain();
  ASSERT_GT(first, HugeNumber());

  AwayFor(600);  // the same rate for the same time: the same gain again
  ASSERT_TRUE(hud->PopUpWelcomeBack->IsShown());
  const HugeNumber both = first + first;
  EXPECT_EQ(hud->PopUpWelcomeBack->Gain(), both);
  EXPECT_EQ(TextOf(std::string(kWB) + "/Amount"), both.ToString());

  const HugeNumber before = manager->CurrentSceneBalance();
  Advance(1.55);  // the close button comes within reach
  TapFrames(std::string(kWB) + "/CloseButton");
  EXPECT_FALSE(hud->PopUpWelcomeBack->IsShown());
  EXPECT_EQ(manager->CurrentSceneBalance(), before + both);

  // Once collected, the next resume opens a popup of its own gain only.
  EXPECT_FALSE(hud->AddToOpenWelcomeBack(HugeNumber(5.0)));
  AwayFor(600);
  ASSERT_TRUE(hud->PopUpWelcomeBack->IsShown());
  EXPECT_EQ(hud->PopUpWelcomeBack->Gain(), first);
}

struct SaveCase {
  const char* name;
  bool unreadable, movable, banner;
};

class SavingDisabledTest : public HudAnswersTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SavingDisabledTest, AGameRunningWithoutSavingShowsWhyInThePalettesColours) {
  const SaveCase& c = GetParam();
  if (c.unreadable) {
    // Reading a directory fails as a permission error does, and root reads every file.
    fs::create_directories(dataDir / "save.json" / "inside");
    // The name it would be moved to (stamped with the clock's start) is taken by a folder
    // that is not empty.
    if (!c.movable) fs::create_directories(dataDir / "save.json.corrupt-20260101T120000Z" / "x");
  }
  Boot();
  ASSERT_TRUE(manager->IsInitialized());
  EXPECT_EQ(ShownPath("HUD/Header/SavingDisabled"), c.banner);
  EXPECT_EQ(manager->SavingDisabledReason().empty(), !c.banner);
  if (!c.banner) return;
  const std::string text = TextOf("HUD/Header/SavingDisabled/Text");
  EXPECT_EQ(text, "Progress is not being saved: " + manager->SavingDisabledReason());
  EXPECT_NE(text.find("could not be read"), std::string::npos);
  EXPECT_EQ(ColorOf("HUD/Header/SavingDisabled/Text"),
            ActivePalette().GetColor(ColorId::ClassicText));
  EXPECT_EQ(ColorOf("HUD/Header/SavingDisabled"), ActivePalette().GetColor(ColorId::UIBG));
}

INSTANTIATE_TEST_SUITE_P(Saves, SavingDisabledTest,
                         ::testing::Values(SaveCase{"FirstRun", false, false, false},
                                           SaveCase{"UnreadableMovedAside", true, true, false},
                                           SaveCase{"UnreadableAndStuck", true, false, true}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(HudAnswersTest, TheConsoleShowsTheGainEstimatorWithBothRatesAndHidesIt) {
  Boot();
  platform::DebugConsole& console = platform::DebugConsole::Instance();
  EXPECT_FALSE(ShownPath("HUD/Header/GainEstimator"));
  ASSERT_TRUE(console.Execute("ShowGains true").ok);
  // A printer producing where it stands, past the first complete 10-second measure.
  for (int i = 0; i < 12 * 60; ++i) {
    manager->GainCurrency(HugeNumber(10.0), -1, engine::Vector3{0, 0, 0});
    Frame();
  }
  EXPECT_TRUE(ShownPath("HUD/Header/GainEstimator"));
  ASSERT_GT(manager->GetAverageNominalGains(), HugeNumber());
  EXPECT_EQ(TextOf("HUD/Header/GainEstimator/NominalGain"),
            "Nominal: " + manager->GetAverageNominalGains().ToString());
  EXPECT_EQ(TextOf("HUD/Header/GainEstimator/ActualGain"),
            "Actual: " + manager->GetAverageActualGains().ToString());
  ASSERT_TRUE(console.Execute("ShowGains false").ok);
  Frame();
  EXPECT_FALSE(ShownPath("HUD/Header/GainEstimator"));
}

TEST_F(HudAnswersTest, TheCompletionPopupHoldsLevelUpsBackUntilItsGetIsPressed) {
  Boot();
  Save().Xp = manager->GetXpForLevel(2);  // enough to level up
  Advance(0.1);
  ASSERT_TRUE(ShownPath("HUD/Header/LevelUpButton"));
  ASSERT_FALSE(hud->PopUpComplete);  // made at its first use

  hud->ShowCompletePopUp(HugeNumber(1500.0), "coin0", "print_complete");
  Advance(0.1);
  ASSERT_TRUE(hud->PopUpComplete);
  ASSERT_TRUE(hud->PopUpComplete->IsShown());
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpComplete/Amount"), HugeNumber(1500.0).ToString());
  EXPECT_FALSE(ShownPath("HUD/Header/LevelUpButton"));
  EXPECT_TRUE(ShownPath("HUD/Header/LevelUpBar"));
  EXPECT_FALSE(ShownPath("HUD/Bottom"));  // the HUD is off while it shows

  // A second completion while it shows is the same popup, its amount unchanged.
  ::PopUpComplete* made = hud->PopUpComplete.Get();
  hud->ShowCompletePopUp(HugeNumber(9.0), "coin0", "print_complete");
  EXPECT_EQ(hud->PopUpComplete.Get(), made);
  EXPECT_EQ(hud->PopUpComplete->Bonus(), HugeNumber(1500.0));

  const HugeNumber before = manager->CurrentSceneBalance();
  TapFrames("HUD/PopUpRoot/PopUpComplete/GetButton");
  Advance(0.1);
  EXPECT_FALSE(hud->PopUpComplete->IsShown());
  EXPECT_EQ(manager->CurrentSceneBalance(), before + HugeNumber(1500.0));
  EXPECT_TRUE(ShownPath("HUD/Header/LevelUpButton"));
  EXPECT_FALSE(ShownPath("HUD/Header/LevelUpBar"));
  EXPECT_TRUE(ShownPath("HUD/Bottom"));
}

TEST_F(HudAnswersTest, ToggleUIFromTheConsoleHidesAndShowsTheGroupsItNames) {
  Boot();
  for (const char* path :
       {"HUD/TopRightLayout", "HUD/Bottom", "HUD/MultiplierLayout", "HUD/MultiplierPopUpButton"})
    ASSERT_NE(world.FindPath(path), nullptr) << path;
  platform::DebugConsole& console = platform::DebugConsole::Instance();
  ASSERT_TRUE(console.Has("ToggleUI"));
  auto* canvas = world.FindPath("HUD")->GetComponent<engine::Canvas>();
  struct Case {
    const char* line;
    bool groups, canvas;
  } cases[] = {
      {"ToggleUI false false", false, true},
      {"ToggleUI true false", true, true},
      {"ToggleUI false true", true, false},
      {"ToggleUI true true", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(console.Execute(c.line).ok);
    Frame();
    EXPECT_EQ(world.FindPath("HUD/TopRightLayout")->ActiveSelf(), c.groups);
    EXPECT_EQ(world.FindPath("HUD/Bottom")->ActiveSelf(), c.groups);
    // Without the ×2 popup the layout stands for it.
    EXPECT_EQ(world.FindPath("HUD/MultiplierLayout")->ActiveSelf(),
              c.groups && !manager->UseTimeMultiplierPopUp);
    EXPECT_EQ(world.FindPath("HUD/MultiplierPopUpButton")->ActiveSelf(),
              c.groups && manager->UseTimeMultiplierPopUp);
    EXPECT_EQ(canvas->Enabled(), c.canvas);
  }
}

}  // namespace
