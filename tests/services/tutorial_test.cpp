// The tutorial pressed as a player would: a finger on the real HUD and on the tutorial's bubble
// (through the UI raycast), upgrades bought through the game manager. Covers how each kind of
// step advances (and only once per press), the bubble's hook on a target button, the hand, the
// end of a tutorial, indices the live tutorials lack, and finished tutorials across a restart.
#include "services/tutorial_manager.h"

#include "economy/economy_test_support.h"
#include "platform/engine/camera.h"
#include "platform/engine/event_trigger.h"
#include "platform/engine/finger.h"
#include "platform/engine/world.h"
#include "script/runtime/script.h"
#include "script/runtime/script_context.h"
#include "ui/custom_button.h"
#include "ui/idle_ui.h"
#include "ui/ui_builder.h"

namespace {

// Drives the tutorial manager frame by frame and watches it through the save (current tutorial,
// current step, passed set), the tracker, the script event and the drawn bubble and hand. The
// fixture builds a HUD with one button whose press can also buy an upgrade; Play() installs a list
// of steps as tutorial 0 and starts it. Taps and purchases take effect over a frame, so the tests
// run WorldFrame() before they look. The hint tests add a HUD port played by the test and check
// where the hand points when no tutorial runs.
class RecordingCallable : public qob::ICallable {
 public:
  qob::ScriptValue Call(qob::ScriptContext&, const std::vector<qob::ScriptValue>& args) override {
    calls.push_back(args);
    return {};
  }
  std::vector<std::vector<qob::ScriptValue>> calls;
};

std::shared_ptr<TutorialStep> Dialog(std::string text) {
  auto step = std::make_shared<TutorialStep>();
  step->Text = std::move(text);
  return step;
}
// The index is not checked here, so a test can pass one that no upgrade has.
std::shared_ptr<TutorialStep> BuyStep(int upgrade) {
  auto step = std::make_shared<TutorialStep>();
  step->Text = "Buy it";
  step->UpgradeTarget = upgrade;
  return step;
}

class TutorialTest : public ManagerFixture {
 protected:
  TutorialTest() {
    Boot();
    ui = IdleUI::Create(world);
    button = MakeButton<CustomButton>(ui->Owner(), "PrintButton", "Print", {0, 400});
    button->SetIsClickable(true);
    // A press can buy an upgrade within the same click. That lets one tap set off both ways of
    // advancing a step.
    button->OnButtonClicked.AddListener([this] {
      ++presses;
      if (buyOnPress >= 0) manager->Upgrade(buyOnPress, false);
    });
    tutorial = TutorialManager::Create(world);
    stepEvents = std::make_shared<RecordingCallable>();
    // The event is created and given its callback here, before any tutorial starts, so the calls
    // recorded later include the first step.
    manager->ScriptOnTutorialStep = std::make_shared<qob::ScriptEvent>();
    manager->ScriptOnTutorialStep->SetCallback(stepEvents);
    WorldFrame();
  }

  // Runs the manager's frame first and then a world tick of a sixtieth of a second, so the world's
  // objects see the state the manager has just produced.
  void WorldFrame() {
    Frame();
    world.Tick(1.0 / 60);
  }
  // Replaces the whole list, so the new steps are always tutorial 0. PlayTutorial() refuses a
  // tutorial already in TutoPassed, so a test that plays again after finishing must clear that set
  // first.
  void Play(std::vector<std::shared_ptr<TutorialStep>> steps) {
    auto dialog = std::make_shared<TutorialDialog>();
    dialog->Steps = std::move(steps);
    tutorial->Tutorials = {dialog};
    ASSERT_TRUE(tutorial->PlayTutorial(0, 0));
    WorldFrame();
  }
  int Step() const { return manager->Save->CurrentTutorialStep; }
  int Running() const { return manager->Save->CurrentTutorial; }
  // Returns whether the finger hit the element at that path. A false result does not mean that
  // nothing happened: the press may have landed on something lying over it.
  bool Tap(const std::string& path) {
    bool hit = finger.Tap(path);
    WorldFrame();
    return hit;
  }
  TutoBubble& Bubble() { return *tutorial->TutorialBubble; }
  TutorialHand& Hand() { return *tutorial->TutorialHand; }
  // Counts the callbacks over all trigger entries of the button. Tests compare it with an earlier
  // count instead of a fixed number, as the button may have callbacks of its own.
  size_t HooksOnButton() const {
    size_t n = 0;
    for (auto& entry : button->Owner().GetComponent<engine::EventTrigger>()->triggers)
      n += entry.callbacks.size();
    return n;
  }

  engine::World world;
  engine::Finger finger{world};
  IdleUI* ui = nullptr;
  CustomButton* button = nullptr;
  TutorialManager* tutorial = nullptr;
  std::shared_ptr<RecordingCallable> stepEvents;
  int presses = 0;
  // The upgrade a press buys; a negative value means that a press buys nothing.
  int buyOnPress = -1;
};

TEST_F(TutorialTest, ADialogStepAdvancesOnlyByATapOnTheBubble) {
  // The doubled backslash puts a real backslash and the letter n into the text, as the line break
  // check below needs.
  Play({Dialog("Welcome\\nto the shop"), Dialog("Next")});
  EXPECT_TRUE(TutorialManager::InTutorial());
  EXPECT_TRUE(TutorialManager::TutorialStarted());
  EXPECT_TRUE(Bubble().IsShown());
  EXPECT_FALSE(Hand().IsShown());
  EXPECT_TRUE(world.FindPath("Tutorial/TutoBubble/Bubble/NextArrow")->ActiveInHierarchy());
  // The step parameter is the tutorial index and the step index joined by an underscore. Despite
  // the event's name, it is already sent when the step begins.
  ASSERT_EQ(tracker.events.back().name, "tuto_step_done");
  EXPECT_EQ(tracker.events.back().parameters, (TrackingParameters{{"step", "0_0"}}));
  ASSERT_EQ(stepEvents->calls.size(), 1u);
  EXPECT_FALSE(stepEvents->calls[0][0].IsNull());
  EXPECT_EQ(stepEvents->calls[0][1].ToString(), "0");

  // The text types out over a second, the backslash-n as a line break.
  EXPECT_NE(Bubble().ShownText(), "Welcome\nto the shop");
  // 61 ticks come to a little over one second, just past the typing time.
  for (int i = 0; i < 61; ++i) WorldFrame();
  EXPECT_EQ(Bubble().ShownText(), "Welcome\nto the shop");

  // A purchase would move an upgrade step on, so this shows that a dialog step does not listen for
  // it.
  manager->Upgrade(2, false);
  WorldFrame();
  EXPECT_EQ(Step(), 0) << "a purchase moved a dialog step on";
  // The background covers the HUD: the button under it is not pressed.
  EXPECT_FALSE(Tap("HUD/PrintButton"));
  EXPECT_EQ(presses, 0);
  // The tap missed the button but landed on the bubble's background, and that is what advanced the
  // step.
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(tracker.events.back().parameters, (TrackingParameters{{"step", "0_1"}}));
  EXPECT_TRUE(Tap("Tutorial/TutoBubble/BGLayer2"));
  EXPECT_EQ(Running(), -1);
  EXPECT_FALSE(TutorialManager::InTutorial());
  EXPECT_FALSE(Bubble().IsShown());
  EXPECT_EQ(manager->Save->TutoPassed, std::set<int>{0});
  // One call for each of the two steps and one for the end, where the first argument is null and
  // both indices are -1.
  ASSERT_EQ(stepEvents->calls.size(), 3u);
  EXPECT_TRUE(stepEvents->calls[2][0].IsNull());
  EXPECT_EQ(stepEvents->calls[2][1].ToString(), "-1");
  EXPECT_EQ(stepEvents->calls[2][2].ToString(), "-1");
}

TEST_F(TutorialTest, AnUpgradeStepAdvancesOnlyWhenItsUpgradeIsBought) {
  Play({BuyStep(2), Dialog("Done")});
  // The arrow invites a tap on the bubble, and here such a tap would not advance anything.
  EXPECT_FALSE(world.FindPath("Tutorial/TutoBubble/Bubble/NextArrow")->ActiveInHierarchy());
  // The bubble does not catch presses: the HUD under it takes them.
  EXPECT_TRUE(Tap("HUD/PrintButton"));
  EXPECT_EQ(presses, 1);
  // Buying another upgrade must leave the step where it is; the purchase of upgrade 2 after it
  // moves it on.
  manager->Upgrade(1, false);
  WorldFrame();
  EXPECT_EQ(Step(), 0);
  manager->Upgrade(2, false);
  WorldFrame();
  EXPECT_EQ(Step(), 1);
}

TEST_F(TutorialTest, AButtonStepAdvancesOnceWhenItsButtonIsPressed) {
  auto press = std::make_shared<TutorialStep>();
  press->Text = "Press print";
  press->ButtonTarget = engine::Handle<engine::SceneObject>(&button->Owner());
  press->UpgradeTarget = 0;  // and the press buys upgrade 0: two hooks, one advance
  buyOnPress = 0;
  // Two dialogs follow so that a double advance would show as step 2 and could not be mistaken for
  // the end of the tutorial.
  Play({press, Dialog("a"), Dialog("b")});
  ASSERT_TRUE(Hand().IsShown());
  const engine::Vector2 centre = *finger.CenterOf("HUD/PrintButton");
  EXPECT_NEAR(Hand().ScreenPosition()->x, centre.x, 0.5);
  EXPECT_NEAR(Hand().ScreenPosition()->y, centre.y, 0.5);
  // And it is drawn there: the finger tip (the top middle of the picture, or the bottom middle
  // when the hand is turned over near the bottom edge) on the button's centre.
  const engine::Rect drawn = Hand().Owner().GetComponent<engine::RectTransform>()->ScreenRect();
  EXPECT_NEAR(drawn.Center().x, centre.x, 0.5);
  EXPECT_TRUE(std::abs(drawn.y + drawn.height - centre.y) < 0.5 ||
              std::abs(drawn.y - centre.y) < 0.5)
      << "the hand is drawn at y " << drawn.y << ".." << drawn.y + drawn.height
      << ", the button at " << centre.y;
  EXPECT_TRUE(Tap("HUD/PrintButton"));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(Step(), 1) << "one press advanced twice";
}

TEST_F(TutorialTest, AButtonStepLeftAnotherWayLeavesNoHookBehind) {
  // Taken before the step starts, as the baseline for the one hook it adds.
  const size_t before = HooksOnButton();
  auto press = std::make_shared<TutorialStep>();
  press->ButtonTarget = engine::Handle<engine::SceneObject>(&button->Owner());
  press->UpgradeTarget = 1;
  // The second step waits for an upgrade. Its bubble lets presses through to the HUD, so the later
  // tap really reaches the old target.
  Play({press, BuyStep(2), Dialog("end")});
  EXPECT_EQ(HooksOnButton(), before + 1);
  manager->Upgrade(1, false);  // bought elsewhere, not by the button
  WorldFrame();
  ASSERT_EQ(Step(), 1);
  // The hook goes as soon as the step is left, even though its button was not what ended it.
  EXPECT_EQ(HooksOnButton(), before);
  EXPECT_TRUE(Tap("HUD/PrintButton"));  // a later press of the old target
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(Step(), 1) << "the stale hook skipped a step";
}

TEST_F(TutorialTest, TheEndShowsTheHiddenHudPartsByTheirTags) {
  // Decides which of the two multiplier parts comes back at the end: with it set, MultiplierPopUp
  // is shown and MultiplierLayout stays hidden.
  manager->UseTimeMultiplierPopUp = true;
  std::map<std::string, engine::SceneObject*> parts;
  for (const char* tag : {"MultiplierLayout", "MultiplierPopUp", "LoginButton", "Untagged"}) {
    engine::SceneObject* o = UiBuilder::Element(ui->Owner(), tag, {0, 0}, {10, 10});
    o->SetTag(tag);
    parts[tag] = o;
    // Objects in this list are switched off while the tutorial runs.
    tutorial->DisabledOnTutorial.emplace_back(o);
  }
  // The button is in the list as well, to check that the running step's target is spared;
  // otherwise the player could not press it and the tutorial would be stuck.
  tutorial->DisabledOnTutorial.emplace_back(&button->Owner());
  auto press = std::make_shared<TutorialStep>();
  press->ButtonTarget = engine::Handle<engine::SceneObject>(&button->Owner());
  Play({press});
  for (auto& [tag, o] : parts) EXPECT_FALSE(o->ActiveSelf()) << tag;
  EXPECT_TRUE(button->Owner().ActiveSelf());  // the step's own target stays
  EXPECT_TRUE(Tap("HUD/PrintButton"));
  EXPECT_EQ(Running(), -1);
  EXPECT_TRUE(parts["MultiplierPopUp"]->ActiveSelf());
  EXPECT_FALSE(parts["MultiplierLayout"]->ActiveSelf());
  // Parts outside the multiplier choice come back, whether they have a known tag or not.
  EXPECT_TRUE(parts["LoginButton"]->ActiveSelf());
  EXPECT_TRUE(parts["Untagged"]->ActiveSelf());
}

TEST_F(TutorialTest, FinishedTutorialsStayFinishedAcrossARestart) {
  Play({Dialog("only")});
  EXPECT_TRUE(Tap("Tutorial/TutoBubble/BGLayer2"));
  ASSERT_EQ(manager->Save->TutoPassed, std::set<int>{0});
  // Refused within the same run already, before any restart.
  EXPECT_FALSE(tutorial->PlayTutorial(0, 0));

  // The old manager is shut down and released before Boot() makes the next one, so what is checked
  // below was read back from the save. The tutorial object itself stays and has to work with the
  // new manager.
  manager->OnDestroy();
  manager.reset();
  Boot();  // a new run over the saved file
  EXPECT_EQ(manager->Save->TutoPassed, std::set<int>{0});
  EXPECT_FALSE(tutorial->PlayTutorial(0, 0));
  EXPECT_EQ(Running(), -1);
}

TEST_F(TutorialTest, IndicesTheLiveTutorialsLackNeverIndexOutOfRange) {
  auto dialog = std::make_shared<TutorialDialog>();
  dialog->Steps = {Dialog("a"), Dialog("b")};
  tutorial->Tutorials = {dialog};
  // One past the last tutorial, a negative tutorial, and one past the last step: each is refused
  // and the save keeps -1.
  EXPECT_FALSE(tutorial->PlayTutorial(1, 0));
  EXPECT_FALSE(tutorial->PlayTutorial(-1, 0));
  EXPECT_FALSE(tutorial->PlayTutorial(0, 2));
  EXPECT_EQ(Running(), -1);

  // A save from a configuration with more tutorials: the vanished one ends, not passed.
  engine::LogCapture capture;
  // Writes the indices straight into the save, as loading an old file would, and so goes around
  // the checks in PlayTutorial().
  manager->Save->CurrentTutorial = 3;
  manager->Save->CurrentTutorialStep = 0;
  WorldFrame();
  EXPECT_EQ(Running(), -1);
  EXPECT_EQ(Step(), -1);
  // A tutorial that no longer exists is ended but not marked as passed. The case below differs:
  // tutorial 0 does exist, so a step index past its two steps counts as having finished it.
  EXPECT_TRUE(manager->Save->TutoPassed.empty());
  EXPECT_TRUE(capture.Contains("Tutorial 3 step 0 is not in the live tutorials: it ends"));
  EXPECT_FALSE(TutorialManager::InTutorial());

  // A step past the end of a shorter live tutorial finishes it.
  manager->Save->CurrentTutorial = 0;
  manager->Save->CurrentTutorialStep = 5;
  WorldFrame();
  EXPECT_EQ(Running(), -1);
  EXPECT_EQ(manager->Save->TutoPassed, std::set<int>{0});
}

TEST_F(TutorialTest, TheHandFlipsNearTheBottomAndHidesWithoutATargetItCanPlace) {
  struct Case {
    const char* name;
    engine::Vector2 position;  // of the target button, from the screen centre (canvas units)
    float scaleY;
  };
  // The position counts from the middle of the screen. With a height of 1920, -850 lies at 960 -
  // 850 = 110, below the limit of 384, and 600 lies at 1560, well above it.
  for (Case c : {Case{"top", {0, 600}, 1}, Case{"bottom fifth", {0, -850}, -1}}) {
    button->Owner().GetComponent<engine::RectTransform>()->anchoredPosition = c.position;
    auto press = std::make_shared<TutorialStep>();
    press->ButtonTarget = engine::Handle<engine::SceneObject>(&button->Owner());
    // A passed tutorial 0 would be refused by the next Play().
    manager->Save->TutoPassed.clear();
    Play({press});
    ASSERT_TRUE(Hand().IsShown()) << c.name;
    // A scale of -1 turns the hand upside down, so that it reaches the target from the other side.
    EXPECT_EQ(Hand().Owner().GetTransform().LocalScale().y, c.scaleY) << c.name;
    EXPECT_EQ(Hand().BottomOfScreen(*Hand().ScreenPosition()), c.scaleY < 0) << c.name;
  }
  // The limit itself does not count as the bottom: 383 flips the hand and 384 does not.
  EXPECT_TRUE(Hand().BottomOfScreen({0, 383}));
  EXPECT_FALSE(Hand().BottomOfScreen({0, 384}));  // 1920 / 5

  // A screen-space target that is not a HUD element: no hand, the bubble still shows.
  auto loose = std::make_shared<TutorialStep>();
  // Made in the world, outside the HUD, so the hand has no place on the canvas to point at.
  loose->ButtonTarget = engine::Handle<engine::SceneObject>(world.CreateObject("NotInTheHud"));
  manager->Save->TutoPassed.clear();
  Play({loose});
  EXPECT_TRUE(Bubble().IsShown());
  EXPECT_FALSE(Hand().IsShown());
}

TEST_F(TutorialTest, AnUpgradeOutsideTheListIsTappedThroughAsADialog) {
  // Upgrade 9 does not exist and could never be bought, so waiting for it would block the
  // tutorial. The step shows the arrow and takes a tap instead.
  Play({BuyStep(9), Dialog("after")});
  EXPECT_TRUE(world.FindPath("Tutorial/TutoBubble/Bubble/NextArrow")->ActiveInHierarchy());
  EXPECT_TRUE(Tap("Tutorial/TutoBubble/BGLayer2"));
  EXPECT_EQ(Step(), 1);
}

TEST_F(TutorialTest, AnAreaStepPointsInTheSceneAndAdvancesOnATapOfThatArea) {
  // The hand needs a camera to turn the object's place in the scene into a place on the screen.
  engine::SceneObject* cameraObject = world.CreateObject("Camera");
  cameraObject->AddComponent<engine::Camera>();
  cameraObject->GetTransform().SetPosition({0, 0, -10});
  engine::SceneObject* nozzle = world.CreateObject("Nozzle");
  UpgradableArea area;
  area.TutorialTarget = "Nozzle";
  UpgradableArea other;
  other.TutorialTarget = "Bed";

  auto tapArea = std::make_shared<TutorialStep>();
  tapArea->UpgradableAreaPath = "Nozzle";
  Play({tapArea, Dialog("end")});
  ASSERT_TRUE(Hand().IsShown());
  EXPECT_EQ(Hand().Target(), nozzle);
  // With the background out of the raycast, a tap can get through to the scene.
  EXPECT_FALSE(Bubble().BGLayer->raycastTarget);

  // Only the targeted area opens during the tutorial, and its tap moves the tutorial on.
  for (UpgradableArea* a : {&other, &area}) {
    a->OnPressed({500, 900});
    a->OnReleased({500, 900}, 420);
    WorldFrame();
  }
  EXPECT_EQ(Step(), 1);
}

TEST_F(TutorialTest, ScriptsStartTutorialsThroughTheBinding) {
  auto dialog = std::make_shared<TutorialDialog>();
  dialog->Steps = {Dialog("from a script")};
  tutorial->Tutorials = {dialog};
  qob::ScriptContext context;
  // Joining the result to text shows both halves of the binding at once: the call returns "True",
  // and the step's text is read back through the lists.
  qob::Script script(
      "$result = TutorialManager.Instance.PlayTutorial(0, 0) + \" \" + "
      "TutorialManager.Instance.Tutorials[0].Steps[0].Text;");
  script.Run(&context);
  EXPECT_EQ(context.GetVariable("$result").ToString(), "True from a script");
  // The script started the tutorial in the live manager, not in a copy.
  EXPECT_EQ(Running(), 0);
}

}  // namespace

namespace {

// The HUD parts the hints point at that the HUD controller does not offer yet, played by the
// test: the printers popup, the HUD's upgrade buttons and the upgrades popup's lines.
struct FakeTutorialHud : TutorialHudPort {
  FakeTutorialHud() { TutorialHudPort::SetInstance(this); }
  ~FakeTutorialHud() override { TutorialHudPort::Clear(this); }
  void RefreshMultiSceneButton() override { ++refreshes; }
  bool IsWorldBuyable() const override { return worldBuyable; }
  bool IsMultiScenePopupOpen() const override { return multiSceneOpen; }
  engine::SceneObject* FirstUnlockButton() const override { return unlock; }
  std::vector<engine::SceneObject*> UpgradeButtons() const override { return upgradeButtons; }
  // A negative index asks for the line whatever its upgrade. With lineUpgrade at 1, the indices 1
  // and -1 give the line and 2 gives null.
  engine::SceneObject* UpgradesPopupButton(int upgradeIdx) const override {
    return upgradeIdx < 0 || upgradeIdx == lineUpgrade ? line : nullptr;
  }
  void DestroyUpgradesPopup() override { ++destroyedPopups; }

  int refreshes = 0;
  int destroyedPopups = 0;
  bool worldBuyable = false;
  bool multiSceneOpen = false;
  engine::SceneObject* unlock = nullptr;
  engine::SceneObject* line = nullptr;
  int lineUpgrade = -1;
  std::vector<engine::SceneObject*> upgradeButtons;
};

// The base fixture is built before tutorialHud exists, so its first frame runs without this HUD
// port. On the way down the port is cleared first, while the world and the tutorial manager are
// still there.
class TutorialHintTest : public TutorialTest {
 protected:
  TutorialHintTest() {
    levelUp = MakeButton<CustomButton>(ui->Owner(), "LevelUpButton", "Level up", {0, -200});
    circle = MakeButton<CustomButton>(ui->Owner(), "CircleBonus", "Bonus", {300, 0});
    // Both bonus buttons start hidden, so no hint is due until a test switches one on.
    levelUp->Owner().SetActive(false);
    circle->Owner().SetActive(false);
    tutorial->LevelUpButton = &levelUp->Owner();
    tutorial->CircleBonus = &circle->Owner();
    tutorial->WorldButtonPos = &button->Owner();
  }
  // Joins two checks: a target the hand still remembers does not count while the hand is hidden.
  engine::SceneObject* Pointed() { return Hand().IsShown() ? Hand().Target() : nullptr; }

  FakeTutorialHud tutorialHud;
  CustomButton* levelUp = nullptr;
  CustomButton* circle = nullptr;
};

TEST_F(TutorialHintTest, HintsPointAtTheFirstThingWorthDoing) {
  WorldFrame();
  EXPECT_EQ(Pointed(), nullptr);  // nothing to hint

  manager->AutoTutorialsOnUpgrades = true;
  tutorialHud.upgradeButtons = {&button->Owner()};
  // Called after the HUD's list is filled, so that the tutorial can pick up the new button.
  tutorial->GetAllUpgradables();
  WorldFrame();
  EXPECT_EQ(Pointed(), &button->Owner()) << "an affordable upgrade button";
  // Switching the upgrade button off also clears the way: the hints that follow cannot come from
  // it.
  button->SetIsClickable(false);
  WorldFrame();
  EXPECT_EQ(Pointed(), nullptr) << "a button that cannot be bought";

  levelUp->Owner().SetActive(true);
  WorldFrame();
  EXPECT_EQ(Pointed(), &levelUp->Owner());
  // The level-up button is still active, so this shows which of the two wins.
  circle->Owner().SetActive(true);
  WorldFrame();
  EXPECT_EQ(Pointed(), &circle->Owner()) << "the circular bonus comes before the level-up";
  // The limit is inclusive of StopLevelTuto itself only if the level is not past it, so the test
  // goes one above. Both buttons stay active, which leaves the level as the reason for the missing
  // hint.
  manager->Save->Level = manager->StopLevelTuto + 1;
  WorldFrame();
  EXPECT_EQ(Pointed(), nullptr) << "past StopLevelTuto neither is hinted";

  // The hint for a new printer is not bound by that level limit.
  tutorialHud.worldBuyable = true;
  WorldFrame();
  EXPECT_EQ(Pointed(), &button->Owner()) << "a new printer: WorldButtonPos";
  tutorialHud.multiSceneOpen = true;
  // The level-up button doubles as the unlock button. Its own hint is off at this level, so the
  // hand can only have come here through the popup.
  tutorialHud.unlock = &levelUp->Owner();
  WorldFrame();
  EXPECT_EQ(Pointed(), &levelUp->Owner()) << "the printers popup's unlock button";
}

TEST_F(TutorialHintTest, AnOpenPopupHidesTheHandAndClearsTheCustomTarget) {
  tutorial->SetCustomTarget(&button->Owner(), false);
  EXPECT_TRUE(tutorial->HasCustomTarget);
  // A frame passes first, to show that the regular hint update does not wipe the custom target.
  WorldFrame();
  EXPECT_EQ(Pointed(), &button->Owner()) << "a custom target stays without a hint";
  ui->GiveBonus(HugeNumber(10), "Bonus", "", "", "", "Collect", "Test", 2);
  WorldFrame();
  ASSERT_TRUE(ui->IsPopupOpened());
  EXPECT_EQ(Pointed(), nullptr);
  // The target is forgotten, not just hidden, so it does not come back when the popup closes.
  EXPECT_FALSE(tutorial->HasCustomTarget);
}

TEST_F(TutorialHintTest, AStepLeftWithCloseUpgradePopupClosesItAndTheHudButtonRefreshes) {
  engine::SceneObject* line = UiBuilder::Element(ui->Owner(), "Line", {0, 100}, {200, 80});
  tutorialHud.line = line;
  tutorialHud.lineUpgrade = 1;
  auto buy = BuyStep(1);
  buy->CloseUpgradePopup = true;
  // Frames run so far may have refreshed the button already, so the checks count from here.
  const int refreshes = tutorialHud.refreshes;
  Play({buy, Dialog("end")});
  EXPECT_EQ(tutorialHud.refreshes, refreshes + 1);
  // The HUD port could supply a line for upgrade 1, but the hand stays hidden while the popup
  // holding it is closed.
  EXPECT_FALSE(Hand().IsShown()) << "no upgrades popup open: nothing to point at";
  manager->Upgrade(1, false);
  WorldFrame();
  // Closed once, on leaving the step, and the purchase still advances the tutorial.
  EXPECT_EQ(tutorialHud.destroyedPopups, 1);
  EXPECT_EQ(Step(), 1);
  EXPECT_TRUE(Tap("Tutorial/TutoBubble/BGLayer2"));
  // Two refreshes in all: one had come by the start of the tutorial, and the second by its end.
  EXPECT_EQ(tutorialHud.refreshes, refreshes + 2);
}

}  // namespace
