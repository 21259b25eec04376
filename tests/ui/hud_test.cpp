// The HUD over the real idle manager: its layout on the three screen shapes the game meets,
// its per-frame refresh, and buying upgrades with a finger (press, and hold-to-buy).
#include "layout_probe.h"
#include "manager_fixture.h"
#include "platform/engine/canvas.h"
#include "ui/ad_button.h"
#include "ui/default_color.h"
#include "ui/purchase_button.h"
#include "ui/ui_builder.h"

namespace {

// Each test boots the real manager and its HUD in a fixture constructor, writes straight into the
// save or the manager, runs one or more frames and then reads the UI back by object path. Most
// writes show on the HUD only after a frame, so the order is state, frame, check. The layout suite
// runs once per screen shape and measures rectangles, while the other suites boot one screen and
// check texts, colours, visibility and timing. Touch tests go through the input path, so layout,
// clickability and purchase rules all take part in them.
struct Shape {
  const char* name;
  int width, height;
  engine::Rect safe;
  DeviceType type;
  float bottomY;
};

class HudLayoutTest : public ManagerUiTest, public ::testing::WithParamInterface<Shape> {
 protected:
  // Booting in the constructor works because the parameter is already set when the fixture is
  // built, so the HUD exists before the test body starts.
  HudLayoutTest() { Boot(GetParam().width, GetParam().height, GetParam().safe); }
};

using layout_probe::CanvasRect;
using layout_probe::Overlap;

TEST_P(HudLayoutTest, EveryControlIsOnScreenLargeEnoughApartAndReachedByTheFinger) {
  const Shape& shape = GetParam();
  Save().PrestigeCount = 1;  // the prestige button shows too
  Advance(1.5);              // the header fits the safe area, the offer slides in
  EXPECT_EQ(hud->GetDeviceType(), shape.type);
  // Of the three shapes, only the notched one lifts the bottom bar, by 55 units; the other two
  // expect it at 0.
  EXPECT_FLOAT_EQ(
      world.FindPath("HUD/Bottom")->GetComponent<engine::RectTransform>()->anchoredPosition.y,
      shape.bottomY);
  const engine::Rect header =
      world.FindPath("HUD/Header")->GetComponent<engine::RectTransform>()->ScreenRect();
  EXPECT_NEAR(header.y, shape.safe.y, 0.5);
  EXPECT_NEAR(header.height, shape.safe.height, 0.5);
  // The side groups start below the safe area's top, where the header's first row ends.
  for (const char* group : {"HUD/TopRightLayout", "HUD/MultiplierLayout"}) {
    const engine::Rect r =
        world.FindPath(group)->GetComponent<engine::RectTransform>()->ScreenRect();
    // Screen y grows upwards here, so y plus height is the top edge. On the notched shape the
    // limit is 102 + 2202 = 2304, which leaves 132 of the 2436 pixels above it.
    EXPECT_LE(r.y + r.height, shape.safe.y + shape.safe.height) << group;
  }

  std::vector<CustomButton*> controls;
  for (const char* group :
       {"HUD/Header", "HUD/TopRightLayout", "HUD/MultiplierLayout", "HUD/Bottom"})
    for (CustomButton* b : world.FindPath(group)->GetComponentsInChildren<CustomButton>(false))
      controls.push_back(b);
  // The minimum adds up as 3 + 1 + 1 + 4 + 1 = 10. It keeps the loop below from passing on an
  // empty or shortened list when a path or a button goes missing.
  ASSERT_GE(controls.size(), 10u);  // 3 upgrades, diamonds, settings, 4 in the column, offer
  const engine::Rect screen(0, 0, static_cast<float>(shape.width),
                            static_cast<float>(shape.height));
  for (size_t i = 0; i < controls.size(); ++i) {
    engine::SceneObject& o = controls[i]->Owner();
    SCOPED_TRACE(o.Name());
    // Two units are in play: sizes and overlaps use canvas units, so the minimum of 100 means the
    // same at each resolution, while the on-screen check and the raycast need raw screen pixels.
    const engine::Rect r = CanvasRect(o);
    EXPECT_GE(r.width, 100);
    EXPECT_GE(r.height, 100);
    const engine::Rect px = o.GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_TRUE(screen.Contains(px.Min()) && screen.Contains(px.Max()));
    // Starting at i + 1 compares each pair once and never a control with itself; ten controls give
    // 45 pairs. Buttons that merely share an edge pass, since the overlap test is strict.
    for (size_t j = i + 1; j < controls.size(); ++j)
      EXPECT_FALSE(Overlap(r, CanvasRect(controls[j]->Owner())))
          << " overlaps " << controls[j]->Owner().Name();
    auto hits = world.Events().Raycast(px.Center());
    ASSERT_FALSE(hits.empty());
    // The topmost hit may be the button itself or something inside it, such as its label. Anything
    // else in first place means another element covers the centre and would take the touch.
    EXPECT_TRUE(hits[0].object == &o || hits[0].object->IsChildOf(o)) << hits[0].object->Name();
  }
}

// The last argument turns the shape's name into the test's suffix. GoogleTest accepts only
// letters, digits and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Screens, HudLayoutTest,
    ::testing::Values(Shape{"Tablet", 1024, 1366, {0, 0, 1024, 1366}, DeviceType::iPad, 0},
                      Shape{"Notched", 1125, 2436, {0, 102, 1125, 2202}, DeviceType::iPhoneX, 55},
                      Shape{"Phone", 1080, 1920, {0, 0, 1080, 1920}, DeviceType::iPhone, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Boots the fixture's default screen. The helpers hand out references into live state, so a write
// through them is seen by the next refresh; they dereference without a check and need a booted
// manager with a current scene.
class HudRefreshTest : public ManagerUiTest {
 protected:
  HudRefreshTest() { Boot(); }
  void Refresh() { Frame(); }
  IdleSceneSave& Scene() { return *manager->CurrentSceneSave(); }
  PurchaseButton& Upgrade(int i) { return *hud->UpgradesPurchaseButton[i]; }
};

TEST_F(HudRefreshTest, TheRefreshShowsBalanceDiamondsLevelsPricesAndMax) {
  Scene().currencyBalance = HugeNumber(1500.0);
  Save().HardCurrencyBalance = 42;
  // Upgrade 0 is put at its maximum and upgrade 1 below its own, so one refresh covers both forms
  // of the button. The maximum is read from the manager, yet the text expected below fixes it at
  // 25.
  Scene().upgradesLevel->at(0) = manager->GetMaxUpgrade(0);
  Scene().upgradesLevel->at(1) = 4;
  Refresh();
  EXPECT_EQ(TextOf("HUD/Header/Balance/CurrencyBalanceText"), "1.5k");
  EXPECT_EQ(TextOf("HUD/Header/PopUpMoreHardCurrencyButton/HardCurrencyBalanceText"), "42");
  EXPECT_EQ(TextOf("HUD/Bottom/UpgradesPurchaseButton0/Level"), "Lvl 25");
  EXPECT_EQ(TextOf("HUD/Bottom/UpgradesPurchaseButton0/Price"), "MAX");
  EXPECT_FALSE(Upgrade(0).IsClickable());
  EXPECT_EQ(TextOf("HUD/Bottom/UpgradesPurchaseButton1/Name"), "Upgrade 1");
  EXPECT_EQ(TextOf("HUD/Bottom/UpgradesPurchaseButton1/Level"), "Lvl 4");
  // The cost is asked for with the level already reached: a button at level 4 shows the price of
  // going from 4 to 5.
  EXPECT_EQ(TextOf("HUD/Bottom/UpgradesPurchaseButton1/Price"),
            manager->GetUpgradeCost(1, 4).ToString());
  EXPECT_EQ(TextOf("HUD/Header/LevelUpBar/LevelUpText"), "Level 1");
  // The render value is a float and the clock a double, so the clock is narrowed the same way
  // before the exact comparison.
  EXPECT_EQ(world.GlobalRenderValues().GetGlobalFloat("UnscaledTime"),
            static_cast<float>(world.Time().unscaledTime));
}

TEST_F(HudRefreshTest, TheHudDrawsWithTheShippedPalette) {
  ASSERT_TRUE(HasInstalledPalette());
  // Channels are bytes divided by 255, so 0x2F is 47 / 255. The exact comparison works because
  // both sides come from the same division.
  EXPECT_EQ(ActivePalette().NeutralButton,
            (engine::Color{0x2F / 255.0f, 0x74 / 255.0f, 0xC0 / 255.0f, 1}));
  EXPECT_EQ(hud->LevelUpButton->BackgroundImage()->color,
            ActivePalette().GetColor(ColorId::NeutralButton));
}

TEST_F(HudRefreshTest, PanelsBarsAndTitlesFollowAPaletteEdit) {
  // Editing a copy leaves the other colours as they were. The three new ones are pure red, green
  // and blue, so an element painted from the wrong entry cannot match by chance.
  auto edited = std::make_shared<ColorPalette>(ActivePalette());
  edited->UIBG = {1, 0, 0, 1};
  edited->LevelBar = {0, 1, 0, 1};
  edited->PopupTitle = {0, 0, 1, 1};
  SetActivePalette(edited);
  // The new palette has to be active before the HUD is told to repaint. No frame runs before the
  // checks, so this call alone must recolour the elements, hidden ones included.
  hud->OnPaletteEdited();
  auto image = [&](const char* path) {
    return world.FindPath(path)->GetComponent<engine::Image>()->color;
  };
  EXPECT_EQ(image("HUD/PopUpRoot/PopUpSettings/Panel"), edited->UIBG);  // a hidden popup too
  EXPECT_EQ(image("HUD/Header/LevelUpBar/LevelUpFill"), edited->LevelBar);
  EXPECT_EQ(
      world.FindPath("HUD/PopUpRoot/PopUpSettings/Title")->GetComponent<engine::Text>()->color,
      edited->PopupTitle);
}

TEST_F(HudRefreshTest, FullExperienceOffersTheLevelUpButtonExceptInATutorialOrWhenDisabled) {
  struct Case {
    bool tutorial, disable, full, button, bar;
  } cases[] = {
      {false, false, false, false, true},
      {false, false, true, true, false},
      {true, false, true, false, true},
      {false, true, true, false, true},
  };
  // The button and the bar are never shown together. Full experience brings the button only when
  // no tutorial runs and levelling is not disabled; otherwise the bar stays, filled to 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tutorial << c.disable << c.full);
    Save().CurrentTutorial = c.tutorial ? 1 : -1;
    hud->DisableLevelUp = c.disable;
    // The save starts at level 1, so the experience needed for level 2 is exactly a full bar, and
    // a default number is an empty one.
    Save().Xp = c.full ? manager->GetXpForLevel(2) : HugeNumber();
    Refresh();
    EXPECT_EQ(ShownPath("HUD/Header/LevelUpButton"), c.button);
    EXPECT_EQ(ShownPath("HUD/Header/LevelUpBar"), c.bar);
    EXPECT_FLOAT_EQ(hud->LevelUpFill->fillAmount, c.full ? 1.0f : 0.0f);
  }
}

TEST_F(HudRefreshTest, CountdownsCountWholeMinutes) {
  struct Case {
    // Minutes do not roll over into hours: 3900 seconds give 65:00. Below ten minutes the minutes
    // are padded, 299 seconds giving 04:59, and negative time reads as zero.
    double seconds;
    const char* text;
  } cases[] = {{65 * 60, "65:00"}, {4 * 60 + 59, "04:59"}, {0, "00:00"}, {-5, "00:00"}};
  for (const Case& c : cases)
    EXPECT_EQ(IdleUI::CountdownText(base::TimeSpan::FromSeconds(c.seconds)), c.text);
}

TEST_F(HudRefreshTest, TheOfferAndTheCountdownTabsSlideToTheirPlaces) {
  Advance(1.5);
  EXPECT_TRUE(ShownPath("HUD/MultiplierLayout/MultiplierButton"));
  EXPECT_EQ(TextOf("HUD/MultiplierLayout/MultiplierButton/Label"), "Gain X2 for 5 mins");
  EXPECT_FALSE(ShownPath("HUD/MultiplierLayout/MultiplierCountdown"));

  Save().AddMultiplierTime(65);
  Save().AddXPMultiplierTime(5);
  Advance(1.5);
  auto rect = [&](const char* name) {
    return world.FindPath(std::string("HUD/MultiplierLayout/") + name)
        ->GetComponent<engine::RectTransform>()
        ->anchoredPosition;
  };
  // 65 minutes left is past the last offer's range: the offer slides away.
  EXPECT_FALSE(ShownPath("HUD/MultiplierLayout/MultiplierButton"));
  // With the offer gone, the first tab takes the top place at 0 and the second sits 125 units
  // below it.
  EXPECT_EQ(rect("MultiplierCountdown").x, 0);
  EXPECT_EQ(rect("MultiplierCountdown").y, 0);
  EXPECT_EQ(rect("XPMultiplierCountdown").y, -125);
  const std::string shown = TextOf("HUD/MultiplierLayout/MultiplierCountdown/Text");
  EXPECT_EQ(shown, IdleUI::CountdownText(Save().RemainingMultiplierTime()));
  // About a second and a half has run off the 65 minutes, so the text has dropped to 64 minutes;
  // only the minutes are compared, as the seconds depend on the frames run.
  EXPECT_EQ(shown.substr(0, 3), "64:");

  Save().MultiplierDuration = 3;  // 3 minutes left from the start: the 15-minute offer is back
  Save().MultiplierStart = clock->UtcNow();
  Advance(1.5);
  EXPECT_TRUE(ShownPath("HUD/MultiplierLayout/MultiplierButton"));
  EXPECT_EQ(TextOf("HUD/MultiplierLayout/MultiplierButton/Label"), "Gain X2 for 15 mins");
  // The returning offer pushes both tabs down by 170 and their spacing stays the same: -170 - 125
  // = -295.
  EXPECT_EQ(rect("MultiplierCountdown").y, -170);
  EXPECT_EQ(rect("XPMultiplierCountdown").y, -295);
}

TEST_F(HudRefreshTest, TheSceneSignBlinksWhileAPrinterIsBuyableAndClearsWhenNoneQualifies) {
  // A cost of 10 against a balance of 100 leaves money out of the question, so the sign depends on
  // the remaining conditions.
  manager->Scenes[1]->UnlockCost = HugeNumber(10.0);
  Scene().currencyBalance = HugeNumber(100.0);
  Save().Level = 3;
  std::vector<bool> seen;
  for (int i = 0; i < 30; ++i) {  // half a second
    Refresh();
    seen.push_back(ShownPath("HUD/TopRightLayout/PopUpMultiSceneButton/WorldBuyableSign"));
  }
  EXPECT_TRUE(hud->WorldIsBuyable);
  // The sign is on for half of the 30 frames. Counting them, rather than checking given frames,
  // leaves open where in the blink the half second starts.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 15);

  // No printer qualifies any more: both flags reset, the sign goes.
  Save().GetSceneSave(2, true);
  // These two calls are made for their effect on the save; the returned scene saves are not used.
  Save().GetSceneSave(1, true);
  Refresh();
  EXPECT_FALSE(hud->worldIsUnlockable);
  EXPECT_FALSE(hud->WorldIsBuyable);
  EXPECT_FALSE(ShownPath("HUD/TopRightLayout/PopUpMultiSceneButton/WorldBuyableSign"));
}

TEST_F(HudRefreshTest, ThePrestigeButtonAndTheSettingsFollowTheTutorial) {
  struct Case {
    bool usePrestige;
    int tutorial;
    int prestigeCount;
    bool shown;
  } cases[] = {
      {false, -1, 1, false}, {true, -1, 0, false},
      {true, -1, 1, true},   {true, 0, 0, true},  // the prestige tutorial (index 0) shows it
      {true, 2, 1, false},
  };
  // The rows show what wins: the manager's switch off hides the button whatever the count,
  // tutorial 0 shows it even with a count of 0, and tutorial 2 hides it despite a count of 1. The
  // settings button depends on the tutorial alone, so it is greyed and locked in the last two
  // rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.usePrestige << c.tutorial << c.prestigeCount);
    manager->UsePrestige = c.usePrestige;
    Save().CurrentTutorial = c.tutorial;
    Save().PrestigeCount = c.prestigeCount;
    Refresh();
    EXPECT_EQ(ShownPath("HUD/TopRightLayout/PopUpPrestigeButton"), c.shown);
    const bool tutorial = c.tutorial >= 0;
    EXPECT_EQ(hud->SettingsButtonPicto->color,
              ActivePalette().GetColor(tutorial ? ColorId::PictoDisabled : ColorId::UIPicto));
    EXPECT_EQ(hud->SettingsButton->IsClickable(), !tutorial);
  }
}

TEST_F(HudRefreshTest, PurchaseButtonsTakeThePurchaseColoursOrTheirOwnOverride) {
  Scene().currencyBalance = HugeNumber(1e6);
  engine::SceneObject& bottom = *world.FindPath("HUD/Bottom");
  auto* plain = MakeButton<PurchaseButton>(bottom, "Plain", "", {0, 600});
  auto* own = MakeButton<PurchaseButton>(bottom, "Own", "", {0, 800});
  auto* tint = own->Owner().AddComponent<DefaultColor>();
  tint->Color = ColorId::FriendlyPopUpButton;
  tint->ShadowColor = ColorId::FriendlyPopUpButtonBevel;
  // The flag makes the button take its colours from the DefaultColor on the same object. Both are
  // in place before the first refresh, which does the painting.
  own->UseOverridenColors = true;
  Refresh();
  const ColorPalette& palette = ActivePalette();
  EXPECT_EQ(plain->BackgroundImage()->color, palette.GetColor(ColorId::UpgradeButtonActive));
  EXPECT_EQ(plain->LabelText->color, palette.GetColor(ColorId::PurchaseButtonTextActive));
  EXPECT_EQ(own->BackgroundImage()->color, palette.GetColor(ColorId::FriendlyPopUpButton));
  EXPECT_EQ(own->Owner().GetComponent<engine::Shadow>()->effectColor,
            palette.GetColor(ColorId::FriendlyPopUpButtonBevel));
  // The price of 1e9 exceeds the balance of 1e6, so the next refresh moves the button and its
  // label to the inactive colours.
  plain->SetPrice(HugeNumber(1e9));
  Refresh();
  EXPECT_EQ(plain->BackgroundImage()->color, palette.GetColor(ColorId::ButtonInactive));
  EXPECT_EQ(plain->LabelText->color, palette.GetColor(ColorId::PurchaseButtonTextInactive));
}

TEST_F(HudRefreshTest, ToggleUIHidesTheSideGroupsAndTheBottomBar) {
  // Visibility is checked with no frame in between, so the toggle has to act at once. The header
  // is outside its reach.
  hud->ToggleUI(false, false);
  for (const char* group : {"HUD/TopRightLayout", "HUD/Bottom", "HUD/MultiplierLayout"})
    EXPECT_FALSE(ShownPath(group)) << group;
  EXPECT_TRUE(ShownPath("HUD/Header"));
  hud->ToggleUI(true, false);
  for (const char* group : {"HUD/TopRightLayout", "HUD/Bottom", "HUD/MultiplierLayout"})
    EXPECT_TRUE(ShownPath(group)) << group;
  EXPECT_FALSE(ShownPath("HUD/MultiplierPopUpButton"));
}

TEST_F(HudRefreshTest, APressPaysAndUpgrades) {
  Scene().currencyBalance = HugeNumber(1000.0);
  Refresh();
  // The price is read before the tap, because the purchase raises the level and a later query for
  // the current level would give the next price.
  const HugeNumber price = manager->GetUpgradeCost(0, 1);
  ASSERT_TRUE(Tap("HUD/Bottom/UpgradesPurchaseButton0"));
  EXPECT_EQ(Scene().GetUpgradeLevel(0), 2);
  EXPECT_EQ(Scene().currencyBalance, HugeNumber(1000.0) - price);
  EXPECT_EQ(TextOf("HUD/Bottom/UpgradesPurchaseButton0/Level"), "Lvl 2");
}

TEST_F(HudRefreshTest, AButtonTooDearIgnoresThePress) {
  Scene().currencyBalance = HugeNumber();
  // Clickability follows the balance only after a refresh, so the tap must come after it.
  Refresh();
  EXPECT_FALSE(Upgrade(0).IsClickable());
  Tap("HUD/Bottom/UpgradesPurchaseButton0");
  EXPECT_EQ(Scene().GetUpgradeLevel(0), 1);
}

TEST_F(HudRefreshTest, AHoldBuysAtOnceThenEveryFifthOfASecondAfterOneAndStopsWhenTooDear) {
  manager->HoldForMultiplePurchase = true;
  // Exactly five purchases of upgrade 0 affordable.
  HugeNumber five;
  // The sum covers the steps from levels 1 to 5, so the fifth purchase ends at level 6 with
  // nothing left and the sixth attempt must fail.
  for (int level = 1; level <= 5; ++level) five = five + manager->GetUpgradeCost(0, level);
  Scene().currencyBalance = five;
  Refresh();
  const engine::Vector2 at = *finger.CenterOf("HUD/Bottom/UpgradesPurchaseButton0");
  // The pointer goes down and is never released in this test; the frame that follows delivers the
  // press.
  world.GetInput().FeedPointerDown(at);
  Frame();
  EXPECT_EQ(Scene().GetUpgradeLevel(0), 2) << "bought at once";
  // Purchases are due 1.0, 1.2, 1.4 and 1.6 seconds after the press. The checks fall at 0.95,
  // 1.05, 1.25, 1.45 and 1.65, so a frame of rounding either way does not change the result.
  Advance(0.95);
  EXPECT_EQ(Scene().GetUpgradeLevel(0), 2) << "waits a second";
  Advance(0.1);
  EXPECT_EQ(Scene().GetUpgradeLevel(0), 3);
  Advance(0.2);
  EXPECT_EQ(Scene().GetUpgradeLevel(0), 4);
  Advance(0.2);
  EXPECT_EQ(Scene().GetUpgradeLevel(0), 5);
  Advance(0.2);
  EXPECT_EQ(Scene().GetUpgradeLevel(0), 6);
  EXPECT_EQ(Scene().currencyBalance, HugeNumber());
  Advance(0.6);
  EXPECT_EQ(Scene().GetUpgradeLevel(0), 6) << "stops at the first failure";
  EXPECT_FALSE(Upgrade(0).IsRepeating());
}

TEST_F(HudRefreshTest, TheReleaseAfterAHoldBuysNothingMore) {
  manager->HoldForMultiplePurchase = true;
  Scene().currencyBalance = HugeNumber(1e6);
  Refresh();
  const engine::Vector2 at = *finger.CenterOf("HUD/Bottom/UpgradesPurchaseButton0");
  world.GetInput().FeedPointerDown(at);
  Frame();
  Advance(1.05);
  ASSERT_EQ(Scene().GetUpgradeLevel(0), 3);
  world.GetInput().FeedPointerUp(at);
  Frame();
  // A whole second is long enough for either mistake to show: a repeat still running would buy
  // every fifth of a second, and a release counted as a click would buy once more, to level 4.
  Advance(1);
  EXPECT_EQ(Scene().GetUpgradeLevel(0), 3);
}

// The last argument shortens the upgrade list to two, fewer than the three buttons in the HUD's
// bottom bar.
class ShortUpgradeListTest : public ManagerUiTest {
 protected:
  ShortUpgradeListTest() { Boot(1080, 1920, {}, 2); }
};

TEST_F(ShortUpgradeListTest, ButtonsBeyondTheUpgradeListAreHidden) {
  Frame();
  EXPECT_TRUE(world.FindPath("HUD/Bottom/UpgradesPurchaseButton1")->ActiveInHierarchy());
  // With two upgrades, indices 0 and 1 are valid and 2 is the first beyond them. The button is
  // still found by path, so it is switched off, not removed.
  EXPECT_FALSE(world.FindPath("HUD/Bottom/UpgradesPurchaseButton2")->ActiveInHierarchy());
}

}  // namespace
