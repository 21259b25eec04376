// Scenes, upgrades, requirements, reordering and prestige.
#include "economy_test_support.h"

namespace {

// Tests that change a scene template call Create(), edit it and only then Start(), because the
// live scene is a copy made from the template. Tests that need no such change call Boot() and
// begin with a running manager.
class ManagerScenesTest : public ManagerFixture {};

// A purchase has three effects checked here: the level in the scene save, the tracking events, and
// the file on disk.
TEST_F(ManagerScenesTest, UpgradesReportAndSave) {
  Boot();
  // Levels start at 1, so a maximum of 3 is reached by the second purchase and the third one finds
  // nothing left to raise.
  manager->EconomySettings.Upgrades[2].MaxUpgrade = 3;
  std::vector<std::vector<qob::ScriptValue>> calls;
  manager->Upgrade(2, false);
  EXPECT_EQ(manager->CurrentSceneSave()->GetUpgradeLevel(2), 2);
  ASSERT_EQ(tracker.events.size(), 1u);
  EXPECT_EQ(tracker.events[0].name, "Upgrade2");
  EXPECT_EQ(tracker.events[0].parameters,
            (TrackingParameters{{"scene", int64_t{0}}, {"lvl", int64_t{2}}}));
  // The test never saves by itself, so finding level 2 in the file proves that Upgrade wrote it.
  EXPECT_NE(ReadSave().find("\"upgradesLevel\":[1,1,2]"), std::string::npos);

  manager->Upgrade(2, false);  // reaches the maximum
  manager->Upgrade(2, false);  // at the maximum: same level, both events again
  EXPECT_EQ(manager->CurrentSceneSave()->GetUpgradeLevel(2), 3);
  // One event comes from the first purchase, two from the second, which reaches the maximum, and
  // two from the third, which stays there. The Max event follows the plain one.
  EXPECT_EQ(tracker.Names(), (std::vector<std::string>{"Upgrade2", "Upgrade2", "Upgrade2Max",
                                                       "Upgrade2", "Upgrade2Max"}));
  // The Max event carries only the scene; the level is found in the plain event just before it.
  EXPECT_EQ(tracker.events[4].parameters, (TrackingParameters{{"scene", int64_t{0}}}));
  EXPECT_EQ(tracker.events[3].parameters,
            (TrackingParameters{{"scene", int64_t{0}}, {"lvl", int64_t{3}}}));
}

// An element shows while its upgrade's level lies between minLevel and maxLevel, both included.
// With 3 and 5 it is hidden at 2, visible at 3 and at 5, and hidden again at 6.
TEST_F(ManagerScenesTest, ElementsAppearWithTheirLevels) {
  Create();
  auto element = std::make_shared<Upgradable>();
  element->minLevel = 3;
  element->maxLevel = 5;
  element->upgradeIdx = 0;
  element->UpdateAnimator = true;
  manager->Scenes[0]->Elements.push_back(element);
  manager->Start();
  Upgradable& live = *manager->CurrentScene()->Elements[0];
  EXPECT_NE(&live, element.get());  // the live scene has its own copy
  struct Step {
    int level;
    bool active;
  } steps[] = {{1, false}, {2, false}, {3, true}, {5, true}, {6, false}};
  for (const Step& s : steps) {
    // The level is set directly, without a purchase, so the elements learn of it only through the
    // explicit refresh on the next line.
    manager->CurrentScene()->SetUpgradeLevel(0, s.level);
    manager->CurrentScene()->RefreshUpgradables(true);
    EXPECT_EQ(live.IsActive(), s.active) << s.level;
    // The animator level follows the upgrade even while the element is hidden, as the steps with
    // levels 1, 2 and 6 show.
    EXPECT_EQ(live.AnimatorLevel(), s.level);
  }
  // Going from 3 to 5 keeps the element visible and adds no second jump.
  EXPECT_EQ(live.JumpCount(), 1);    // it jumped when it first appeared
  EXPECT_TRUE(element->IsActive());  // the template is untouched
}

// Requirements of elements that appear at the same upgrade and level are merged into one list.
// Where two name the same upgrade, the lower level wins: {1,5} and {1,3} become {1,3}, while {0,2}
// is kept as it is.
TEST_F(ManagerScenesTest, RequirementsKeepTheLowestLevelPerUpgrade) {
  Create();
  auto a = std::make_shared<Upgradable>();
  a->upgradeIdx = 2;
  a->minLevel = 4;
  a->Requirements = {{1, 5}, {0, 2}};
  // Copying a gives b the same upgradeIdx 2 and minLevel 4, so both elements fall under one key in
  // the dictionary.
  auto b = std::make_shared<Upgradable>(*a);
  b->Requirements = {{1, 3}};
  manager->Scenes[0]->Elements = {a, b};
  manager->Start();
  const auto& map = manager->UpgradablesDictionary();
  ASSERT_EQ(map.size(), 1u);
  const auto& list = map.at(IdleManagerBase::UpgradeLevel(2, 4));
  EXPECT_EQ(list, (std::vector<Requirement>{{1, 3}, {0, 2}}));
  // Lowering 5 to 3 happened in the dictionary's own entry. Had it worked on the element's list,
  // this template would now read 3.
  EXPECT_EQ(a->Requirements[0].requiredLevel, 5);  // copies were stored

  // A new scene has its levels at 1, so both requirements are unmet. The first unmet one in list
  // order is returned.
  EXPECT_EQ(manager->GetBlockingRequirement(2, 4), (Requirement{1, 3}));
  // The key holds the exact level, 4. Level 3 has no entry, which means nothing blocks it.
  EXPECT_FALSE(manager->GetBlockingRequirement(2, 3));
  (*manager->CurrentSceneSave()->upgradesLevel)[1] = 3;
  // Reaching the required level is enough: upgrade 1 at 3 meets {1,3}, and the search moves on to
  // {0,2}.
  EXPECT_EQ(manager->GetBlockingRequirement(2, 4), (Requirement{0, 2}));
  (*manager->CurrentSceneSave()->upgradesLevel)[0] = 2;
  EXPECT_FALSE(manager->GetBlockingRequirement(2, 4));
}

// The text gives the old positions in their new order, so "2; 0 1" puts the third scene first.
// Commas, semicolons and spaces all separate. An order is taken whole or not at all: it must name
// each of the three positions exactly once.
TEST_F(ManagerScenesTest, ScenesReorder) {
  struct Case {
    const char* order;
    std::vector<std::string> names;
  } cases[] = {
      {"1,0,2", {"Printer 1", "Printer 0", "Printer 2"}},
      {"2; 0 1", {"Printer 2", "Printer 0", "Printer 1"}},
      {"1,0", {"Printer 0", "Printer 1", "Printer 2"}},    // wrong count: ignored
      {"1,x,2", {"Printer 0", "Printer 1", "Printer 2"}},  // not a number: ignored
      {"1,1,2", {"Printer 0", "Printer 1", "Printer 2"}},  // a repeated position: ignored
      {"0,1,7", {"Printer 0", "Printer 1", "Printer 2"}},  // no such position: ignored
      {"", {"Printer 0", "Printer 1", "Printer 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    // The first pass has no manager yet. Later passes shut the old one down before Create() builds
    // the next, since the order is read during Start() and the templates must be back in their
    // initial order.
    if (manager) {
      manager->OnDestroy();
      manager.reset();
    }
    Create();
    // Only Printer 1 gets a cost different from the other two, so a cost left behind at its old
    // position would show.
    manager->Scenes[1]->UnlockCost = HugeNumber(5, 1);
    manager->ScenesReorder = c.order;
    manager->Start();
    ASSERT_TRUE(manager->IsInitialized());
    for (size_t j = 0; j < 3; ++j) {
      EXPECT_EQ(manager->Scenes[j]->Name, c.names[j]);
      // The index is renumbered to the new position, unlike the name, the unlock level and the
      // cost, which travel with the template.
      EXPECT_EQ(manager->Scenes[j]->SceneIndex, static_cast<int>(j));
      // Each template keeps its own unlock level and cost.
      int original = manager->Scenes[j]->Name.back() - '0';
      // The digit at the end of the name tells which template this was. After "2; 0 1" position 0
      // holds Printer 2, so its unlock level is 3 × 2 = 6.
      EXPECT_EQ(manager->Scenes[j]->UnlockAtLevel, 3 * original);
      EXPECT_EQ(manager->Scenes[j]->UnlockCost,
                original == 1 ? HugeNumber(5, 1) : HugeNumber(1000));
    }
  }
}

TEST_F(ManagerScenesTest, ChangingSceneStampsAndPaysTheAwayGain) {
  Boot(100);
  // Scene 1 unlocks at level 3, so this level just meets it.
  manager->Save->Level = 3;
  // This pointer is used again after the save for scene 1 has been created and after both scene
  // changes, so adding a scene save must not move the existing ones.
  IdleSceneSave* first = manager->CurrentSceneSave();
  first->currencyBalance = HugeNumber(5000);
  EXPECT_FALSE(Template(1).IsBuyable() && false);
  // A scene counts as unlockable when the level is reached and it has no save yet.
  EXPECT_TRUE(Template(1).IsUnlockable());
  EXPECT_TRUE(Template(1).IsBuyable());   // 5000 ≥ 1000 in the previous scene
  EXPECT_FALSE(Template(2).IsBuyable());  // its previous scene has no save
  // Passing true creates the missing save. It unlocks scene 1 without entering it, so the scene
  // has still never been visited when ChangeScene runs.
  manager->Save->GetSceneSave(1, true);

  // A never-visited scene pays nothing on entry.
  manager->ChangeScene(manager->Scenes[1].get());
  EXPECT_EQ(manager->CurrentScene()->SceneIndex, 1);
  EXPECT_TRUE(hud.welcomeBacks.empty());
  EXPECT_EQ(manager->CurrentSceneSave()->upgradesLevel, (std::vector<int>{1, 1, 1}));
  // Leaving a scene stamps its save with the current time. The gain paid on return is counted from
  // this stamp.
  EXPECT_EQ(first->LastVisit, EconomyUtcNow());

  // Ten minutes elsewhere, then back: the first scene pays its away gain.
  clock_->AdvanceSeconds(600);
  manager->ChangeScene(manager->Scenes[0].get());
  ASSERT_EQ(hud.welcomeBacks.size(), 1u);
  // 100 a second for 600 seconds at a rate of 0.33 gives about 19800. The float constant is
  // widened to double because 0.33f is not exactly 0.33.
  EXPECT_TRUE(Near(hud.welcomeBacks[0].gain, 100 * 600 * double(0.33f)));
  EXPECT_EQ(manager->Save->UnlockedScenesCount(), 2);
  EXPECT_NE(ReadSave().find("\"UnlockedScenesCount\":2"), std::string::npos);
}

TEST_F(ManagerScenesTest, SceneProgressCounts) {
  Boot();
  // Levels start at 1, so an upgrade with maximum 25 offers 24 steps, and three of them make 72.
  EXPECT_EQ(manager->CurrentScene()->TotalUpgradesCount(), 72);
  (*manager->CurrentSceneSave()->upgradesLevel) = {25, 13, 1};
  // Steps taken are levels minus one: 24 + 12 + 0 = 36, which is half of 72.
  EXPECT_EQ(manager->CurrentScene()->CurrentUpgradesCount(), 36);
  EXPECT_FLOAT_EQ(manager->CurrentScene()->CurrentUpgradesRatio(), 0.5f);
  // Scene 1 has no save here, so its count is 0.
  EXPECT_EQ(Template(1).CurrentUpgradesCount(), 0);
  EXPECT_EQ(Template(2).GetIndexScene(), 2);
  EXPECT_EQ(manager->CurrentScene()->GetIndexScene(), 0);
}

// Prestige resets level, experience, scenes, balance and upgrades, and keeps hard currency and
// open hours. The new multiplier is stored, mirrored as a permanent bonus and applied to later
// gains.
TEST_F(ManagerScenesTest, PrestigeRestartsTheRunAndKeepsTheRest) {
  Boot();
  // The reference is read again after PrestigeUp, so the save must be reset in place. Replacing
  // the object would leave this reference dangling.
  auto& save = *manager->Save;
  manager->UnlockAllScenes();
  manager->ChangeScene(manager->Scenes[2].get());
  manager->CurrentSceneSave()->currencyBalance = HugeNumber(7, 3);
  // Raising a level here gives the reset to {1,1,1} something to undo.
  manager->Upgrade(1, false);
  save.Level = 12;
  save.Xp = HugeNumber(77);
  save.HardCurrencyBalance = 123;
  save.OpenHours = 4;
  // Unlocking and upgrading may have sent events, and the checks below expect the prestige event
  // at index 0.
  tracker.events.clear();

  manager->PrestigeUp(1.5f);
  EXPECT_EQ(tracker.events[0].name, "prestige_used");
  // max_scene is the number of unlocked scenes, 3, not the last index, 2. It has to be read before
  // the reset, which leaves one scene.
  EXPECT_EQ(tracker.events[0].parameters, (TrackingParameters{{"max_scene", int64_t{3}}}));
  EXPECT_EQ(save.Level, 1);
  EXPECT_EQ(save.Xp, HugeNumber());
  EXPECT_EQ(save.PrestigeCount, 1);
  EXPECT_EQ(save.PrestigeMultiplier, 1.5f);
  EXPECT_EQ(save.HardCurrencyBalance, 123);
  EXPECT_EQ(save.OpenHours, 4.0f);
  EXPECT_EQ(save.UnlockedScenesCount(), 1);
  EXPECT_EQ(manager->CurrentScene()->SceneIndex, 0);
  EXPECT_EQ(manager->CurrentSceneBalance(), HugeNumber());
  EXPECT_EQ(manager->CurrentSceneSave()->upgradesLevel, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(save.GetPermanentBonusValue("Prestige"), 1.5f);
  EXPECT_EQ(save.GetPermanentBonusValue("PrestigeCount"), 1.0f);
  EXPECT_EQ(manager->GetAverageActualGains(), HugeNumber());
  // Reading the file back shows that the reset state reached the disk and not just memory.
  auto reread = JSONUtils::FromJson<IdleGameSave<PrinterSceneSave>>(ReadSave());
  ASSERT_TRUE(reread);
  EXPECT_EQ(reread->PrestigeMultiplier, 1.5f);
  EXPECT_EQ(reread->UnlockedScenesCount(), 1);

  // Gains now carry the prestige factor.
  manager->GainCurrency(HugeNumber(100), -1, engine::Vector3{}, 1, false);
  // The balance was zero after the reset, so 100 × 1.5 is all there is.
  EXPECT_EQ(manager->CurrentSceneBalance(), HugeNumber(150));
}

TEST_F(ManagerScenesTest, UpgradeEverythingMaxesEveryUnlockedScene) {
  Boot();
  manager->UnlockAllScenes();
  // Scenes 1 and 2 were unlocked but not entered, so the test gives them their level lists by
  // hand.
  manager->Save->GetSceneSave(1, false)->Init(manager->upgradesCount());
  // A level kept from a version that had a fourth upgrade has no maximum to take.
  manager->Save->GetSceneSave(2, false)->upgradesLevel = std::vector<int>{1, 2, 3, 7};
  EXPECT_TRUE(platform::DebugConsole::Instance().Execute("UpgradeEverything").ok);
  EXPECT_EQ(manager->CurrentSceneSave()->upgradesLevel, (std::vector<int>{25, 25, 25}));
  EXPECT_EQ(manager->Save->GetSceneSave(1, false)->upgradesLevel, (std::vector<int>{25, 25, 25}));
  // The fourth level stays at 7: the command raises only upgrades that have a setting, and does
  // not cut the longer list.
  EXPECT_EQ(manager->Save->GetSceneSave(2, false)->upgradesLevel,
            (std::vector<int>{25, 25, 25, 7}));
  // Nine levels go up across three scenes, yet just one pair of events is sent.
  EXPECT_EQ(tracker.Names(), (std::vector<std::string>{"Upgrade0", "Upgrade0Max"}));
}

// The indicator needs an affordable upgrade in the area, met requirements and no running tutorial.
// The test breaks one condition at a time.
TEST_F(ManagerScenesTest, ReadyIndicatorsLightWhenAnUpgradeIsAffordable) {
  Create();
  auto area = std::make_shared<UpgradableArea>();
  area->upgrades = {1, 2};
  manager->Scenes[0]->UpgradableAreas.push_back(area);
  // Before any balance is set the first frame must stay dark, so an ad upgrade alone does not
  // light the indicator.
  manager->EconomySettings.Upgrades[2].IsAdUpgrade = true;
  manager->Start();
  UpgradableArea& live = *manager->CurrentScene()->UpgradableAreas[0];
  // The indicator is worked out during the frame, so each change below needs a Frame() before it
  // can be read.
  Frame();
  EXPECT_FALSE(live.ReadyIndicator);
  manager->CurrentSceneSave()->currencyBalance = HugeNumber(10);  // upgrade 1 costs 10
  Frame();
  EXPECT_TRUE(live.ReadyIndicator);
  // Upgrade 0 is at level 1, so a required level of 2 is unmet although the balance still covers
  // upgrade 1.
  live.requirementsToAppear = {{0, 2}};
  Frame();
  EXPECT_FALSE(live.ReadyIndicator);
  live.requirementsToAppear.clear();
  // The requirement was removed first, which leaves the tutorial as the only reason for the
  // indicator to go dark.
  manager->Save->CurrentTutorial = 1;
  Frame();
  EXPECT_FALSE(live.ReadyIndicator);
}

}  // namespace

namespace {

// Stands in for the tutorial while the object lives: the constructor installs it and the
// destructor withdraws it, so its scope decides how long areas see it.
class TestTutorial : public TutorialPort {
 public:
  TestTutorial() { SetInstance(this); }
  ~TestTutorial() override { Clear(this); }
  bool IsAreaTargeted(const std::string& area) const override { return area == target; }
  // As the tutorial does: a tap on the targeted area advances a step that names no upgrade.
  void OnAreaTapped(const std::string& area) override {
    if (area == target && upgradeTarget < 0) ++advanced;
  }
  std::string target;
  int upgradeTarget = -1;
  int advanced = 0;
};

class TappableAreaTest : public ManagerFixture {
 protected:
  // The popup is expected to open with this area's upgrades and title, so the values here must
  // match the checks in the test below.
  UpgradableArea Area(std::string target) {
    UpgradableArea area;
    area.upgrades = {0, 2};
    area.Title = "Nozzle";
    area.TutorialTarget = std::move(target);
    return area;
  }
};

// Presses and releases on a tappable area, with and without a tutorial step pointing at it.
TEST_F(TappableAreaTest, ATapOpensThePopupAndATutorialStepOpensItsAreaAnyway) {
  Boot();
  TestTutorial tutorial;
  const float dpi = 400;  // a tap moves at most 40 pixels
  struct Case {
    const char* name;
    bool tutorialRuns;
    std::string stepTarget;
    int stepUpgrade;
    bool overUi;
    float moved;
    bool requirementMet;
    bool opens;
    int advances;
  } const cases[] = {
      {"a tap", false, "", -1, false, 10, true, true, 0},
      {"a drag", false, "", -1, false, 41, true, false, 0},
      {"a press on the HUD", false, "", -1, true, 0, true, false, 0},
      {"unmet requirement", false, "", -1, false, 0, false, false, 0},
      {"another area's step", true, "Other", -1, false, 0, true, false, 0},
      {"its step, a drag", true, "Nozzle", 3, false, 80, true, true, 0},
      {"its step, unmet requirement", true, "Nozzle", 3, false, 0, false, true, 0},
      {"its step names no upgrade", true, "Nozzle", -1, false, 0, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Zero is a running tutorial step; only -1 means that none runs.
    manager->Save->CurrentTutorial = c.tutorialRuns ? 0 : -1;
    tutorial.target = c.stepTarget;
    tutorial.upgradeTarget = c.stepUpgrade;
    tutorial.advanced = 0;
    hud.pointerOverUi = c.overUi;
    hud.openedUpgrades.clear();
    UpgradableArea area = Area("Nozzle");
    // Upgrade 1 is at level 1 after Boot(), so a required level of 5 cannot be met.
    if (!c.requirementMet) area.requirementsToAppear.push_back(Requirement(1, 5));
    area.OnPressed({100, 100});
    // Whether the pointer is over the HUD matters at the press. Clearing the flag before the
    // release makes sure the HUD case is refused because of where it began.
    hud.pointerOverUi = false;
    area.OnReleased({100 + c.moved, 100}, dpi);
    EXPECT_EQ(hud.openedUpgrades.size(), c.opens ? 1u : 0u);
    if (c.opens && !hud.openedUpgrades.empty()) {
      EXPECT_EQ(hud.openedUpgrades[0].first, (std::vector<int>{0, 2}));
      EXPECT_EQ(hud.openedUpgrades[0].second, "Nozzle");
    }
    // A step that names upgrade 3 opens the popup but does not advance. The step with upgrade -1
    // advances on the tap itself.
    EXPECT_EQ(tutorial.advanced, c.advances);
    // The release ends the press even when no popup opens, so a refused tap cannot carry over into
    // the next one.
    EXPECT_FALSE(area._isDown);
  }
  // A release with an upgrades popup already open does nothing, not even for the tutorial.
  hud.upgradesPopupOpen = true;
  hud.openedUpgrades.clear();
  UpgradableArea area = Area("Nozzle");
  // The tutorial still targets this area with no upgrade named, so without the open popup this tap
  // would raise the counter to 2.
  area.OnPressed({0, 0});
  area.OnReleased({0, 0}, dpi);
  EXPECT_TRUE(hud.openedUpgrades.empty());
  EXPECT_EQ(tutorial.advanced, 1);  // from the last case above
}

// Keeps the last value of each setting. multiTouch is optional so that a call with false differs
// from no call at all.
class RecordingHost : public GameHostPort {
 public:
  RecordingHost() { SetInstance(this); }
  ~RecordingHost() override { Clear(this); }
  void SetTargetFrameRate(int fps) override { frameRate = fps; }
  void SetNeverSleep(bool on) override { neverSleep = on; }
  void SetMultiTouchEnabled(bool on) override { multiTouch = on; }
  int frameRate = 0;
  bool neverSleep = false;
  std::optional<bool> multiTouch;
};

TEST_F(TappableAreaTest, TheScreenSettingsReachTheHostBeforeTheFirstFrame) {
  // The host is installed before Start(), which passes the settings on. No Frame() is run, so the
  // values below can only come from the start-up.
  RecordingHost host;
  Create();
  manager->MultiTouchEnabled = true;
  manager->Start();
  EXPECT_EQ(host.frameRate, 60);
  EXPECT_TRUE(host.neverSleep);
  EXPECT_EQ(host.multiTouch, true);
  EXPECT_EQ(hud.log.front(), "ShowLoading");
}

TEST_F(TappableAreaTest, ANullOrEmptyPanelIsNoPanelForTracking) {
  Boot();
  for (std::optional<std::string> panel :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("NotSet")}) {
    manager->Save->ABTestPanel = panel;
    tracker.events.clear();
    manager->TrackPanel();
    EXPECT_TRUE(tracker.events.empty());
    EXPECT_EQ(manager->Save->PanelOrDefault(), "NotSet");
  }
  manager->Save->ABTestPanel = "B";
  manager->TrackPanel();
  // The events were cleared in the last loop pass, and the "NotSet" panel sent none, so both names
  // come from this one call.
  EXPECT_EQ(tracker.Names(), (std::vector<std::string>{"RefreshPanel", "JoinPanel"}));
}

}  // namespace

namespace {

// A scene answers about the save, upgrade list and scene list it is given, with no manager.
TEST(SceneQueriesTest, ScenesAnswerAboutWhatTheyAreGivenWithoutAManager) {
  // A manager left over from an earlier test would answer the argument-free calls at the end, so
  // the test stops here if one exists.
  ASSERT_EQ(IdleManagerBase::Instance(), nullptr);
  auto first = std::make_shared<PrinterScene>();
  auto second = std::make_shared<PrinterScene>();
  second->SceneIndex = 1;
  second->UnlockAtLevel = 6;
  second->UnlockCost = HugeNumber(1000);
  std::vector<std::shared_ptr<IdleScene>> scenes{first, second};
  IdleGameSave<PrinterSceneSave> save;
  save.GetSceneSave(0, true)->currencyBalance = HugeNumber(1500);

  struct Case {
    int level;
    int refusedSkip;  // the scene whose early unlock the player refused
    bool unlockable, withSkip, buyable;
  } const cases[] = {
      {1, -1, false, false, false},
      {2, -1, false, true, true},
      {2, 1, false, true, false},
      {6, 1, true, true, true},
  };
  // The skip adds 4 levels to the player's own: level 1 reaches 5 and misses 6, level 2 reaches 6.
  // A refused skip blocks buying at level 2, but no longer matters at level 6, where the scene
  // unlocks normally.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " refused " << c.refusedSkip);
    save.Level = c.level;
    EXPECT_EQ(second->IsUnlockable(save), c.unlockable);
    EXPECT_EQ(second->IsUnlockableWithSkip(save, 4), c.withSkip);
    EXPECT_EQ(second->IsBuyable(save, 4, second->GetIndexScene(scenes), c.refusedSkip), c.buyable);
  }
  save.GetSceneSave(0, false)->currencyBalance = HugeNumber(999);
  EXPECT_FALSE(second->IsBuyable(save, 4, 1, -1));  // the previous scene cannot pay
  EXPECT_FALSE(first->IsUnlockable(save));          // it has a save: unlocked already

  EXPECT_EQ(second->GetIndexScene(scenes), 1);
  EXPECT_EQ(second->Clone()->GetIndexScene(scenes), 1);  // a live copy is found by its template
  // A scene that is neither in the list nor copied from one in it gets -1.
  EXPECT_EQ(PrinterScene().GetIndexScene(scenes), -1);

  std::vector<UpgradeSetting> upgrades(3);
  upgrades[2].MaxUpgrade = 5;
  // The default maximum of 25 gives 24 steps for two upgrades, and the maximum of 5 gives 4.
  EXPECT_EQ(IdleScene::TotalUpgradesCount(upgrades), 24 + 24 + 4);
  save.GetSceneSave(0, false)->upgradesLevel = std::vector<int>{3, 1, 2};
  // Levels {3, 1, 2} are 2 + 0 + 1 steps above the starting level.
  EXPECT_EQ(first->CurrentUpgradesCount(&save), 3);
  EXPECT_EQ(second->CurrentUpgradesCount(&save), 0);
  // The game's argument-free forms have nothing to ask without a manager.
  EXPECT_FALSE(second->IsUnlockable());
  EXPECT_EQ(first->CurrentUpgradesCount(), 0);
  EXPECT_EQ(second->GetIndexScene(), -1);
}

}  // namespace
