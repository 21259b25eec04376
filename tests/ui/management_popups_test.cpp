// The management popups over the real idle manager, pressed with a finger: upgrades, printers,
// prestige, the timed ×2, fast-forward, settings and free diamonds, the diamond grant and the
// ad offer, and the tutorial's hold on closing popups.
#include "manager_fixture.h"
#include "platform/engine/event_system.h"
#include "ui/pop_up_ad.h"
#include "ui/pop_up_bonus_hc.h"
#include "ui/pop_up_fast_forward.h"
#include "ui/pop_up_fast_forward_bonus.h"
#include "ui/pop_up_more_hard_currency.h"
#include "ui/pop_up_more_prestige.h"
#include "ui/pop_up_multi_scene.h"
#include "ui/pop_up_multiplier.h"
#include "ui/pop_up_multiplier_button.h"
#include "ui/pop_up_prestige.h"
#include "ui/pop_up_settings.h"
#include "ui/pop_up_upgrades.h"

namespace {

// The popup is created on opening and destroyed on closing, so tests find it again by this path.
constexpr const char* kUpgrades = "HUD/PopUpRoot/PopUpUpgrades";

// Boots the manager and HUD for each test. Tests change the save or the settings directly, press
// by scene path, and read the result from the save and the shown texts.
class PopUpsTest : public ManagerUiTest {
 protected:
  PopUpsTest() { Boot(); }
  // Refers to the save of the current printer, so a reference kept across a change of printer
  // would still point to the old one.
  IdleSceneSave& Scene() { return *manager->CurrentSceneSave(); }
  // The tap must be accepted, and one frame then lets its effects show. The assertion leaves only
  // this helper: the calling test records the failure and goes on.
  void Press(const std::string& path) {
    ASSERT_TRUE(Tap(path)) << path;
    Frame();
  }
};

// ---- upgrades ----

TEST_F(PopUpsTest, TheUpgradesPopupSkipsIndicesOutsideTheListAndBuysThroughItsLines) {
  // Enough currency for one purchase, so the button below can be pressed.
  Scene().currencyBalance = HugeNumber(1000.0);
  // Indices 7 and -1 lie outside the upgrade list and are dropped; 2 and 0 remain in the order
  // they were given, not sorted.
  PopUpUpgrades* popup = hud->OnPopUpUpgradesButtonClicked({2, 7, -1, 0}, {}, "Head");
  Frame();
  EXPECT_EQ(popup->ShownIndices, (std::vector<int>{2, 0}));
  EXPECT_TRUE(hud->IsUpgradesPopupOpen());
  EXPECT_EQ(TextOf(std::string(kUpgrades) + "/Title"), "Head");
  const std::string line = std::string(kUpgrades) + "/ScrollView/Content/UpgradePopUpLine2";
  EXPECT_EQ(TextOf(line + "/Name"), "Upgrade 2");
  EXPECT_EQ(TextOf(line + "/Level"), "Lvl 1");
  // The price is read before the purchase, because the level changes with it, and serves both the
  // label check and the balance check.
  const HugeNumber price = manager->GetUpgradeCost(2, 1);
  EXPECT_EQ(TextOf(line + "/ButtonUpgrade/Amount"), price.ToString());
  Press(line + "/ButtonUpgrade");
  EXPECT_EQ(Scene().GetUpgradeLevel(2), 2);
  EXPECT_EQ(Scene().currencyBalance, HugeNumber(1000.0) - price);
  EXPECT_EQ(TextOf(line + "/Level"), "Lvl 2");

  Press(std::string(kUpgrades) + "/CloseButton");
  // Destroying the popup takes effect at the end of a frame; this further frame makes sure that
  // its path is gone.
  Frame();
  EXPECT_FALSE(hud->IsUpgradesPopupOpen());
  EXPECT_EQ(world.FindPath(kUpgrades), nullptr);
  EXPECT_TRUE(log.Contains("IS tried to launch, Placement : UpgradePopup"));
}

TEST_F(PopUpsTest, UpgradeLinesShowBlockingRequirementsMaxAndAlternativeNames) {
  // The name in the settings and the one passed to the popup differ on purpose: the passed one
  // must win on the line.
  manager->EconomySettings.Upgrades[1].Name = "Nozzle";
  manager->EconomySettings.Upgrades[1].MaxUpgrade = 3;
  // The level is set equal to the maximum, so the line must show MAX, hide the currency picture
  // and refuse presses, whatever the balance is.
  Scene().upgradesLevel->at(1) = 3;
  hud->OnPopUpUpgradesButtonClicked({1}, {{1, "alt_icon", "Hot end"}}, "");
  Frame();
  const std::string line = std::string(kUpgrades) + "/ScrollView/Content/UpgradePopUpLine1";
  EXPECT_EQ(TextOf(line + "/Name"), "Hot end");
  EXPECT_EQ(TextOf(line + "/ButtonUpgrade/Amount"), "MAX");
  EXPECT_FALSE(ShownPath(line + "/ButtonUpgrade/CurrencyImage"));
  EXPECT_FALSE(
      world.FindPath(line + "/ButtonUpgrade")->GetComponent<PurchaseButton>()->IsClickable());
}

// Goes through the port that the economy uses instead of the HUD object, and must end in the same
// popup.
TEST_F(PopUpsTest, TheEconomyOpensTheUpgradesPopupThroughTheHudPort) {
  IdleHud::Instance()->OpenUpgradesPopup({1}, {}, "Bed");
  Frame();
  EXPECT_TRUE(IdleHud::Instance()->IsUpgradesPopupOpen());
  EXPECT_EQ(TextOf(std::string(kUpgrades) + "/Title"), "Bed");
}

TEST_F(PopUpsTest, AdUpgradesAreLeftOutDuringATutorial) {
  manager->EconomySettings.Upgrades[0].IsAdUpgrade = true;
  // A tutorial number of -1 means that none is running; with 1 the ad upgrade 0 is filtered out
  // and only upgrade 1 remains.
  Save().CurrentTutorial = 1;
  PopUpUpgrades* inTutorial = hud->OnPopUpUpgradesButtonClicked({0, 1}, {}, "");
  EXPECT_EQ(inTutorial->ShownIndices, std::vector<int>{1});
  Save().CurrentTutorial = -1;
  // The popup is opened again without closing the first, and the newly returned pointer is the one
  // checked, since its list was built under the new tutorial state.
  PopUpUpgrades* outside = hud->OnPopUpUpgradesButtonClicked({0, 1}, {}, "");
  EXPECT_EQ(outside->ShownIndices, (std::vector<int>{0, 1}));
}

// ---- printers ----

TEST_F(PopUpsTest, APrintersListPressChangesSceneOnlyWhenTheFingerMovedTenUnitsOrLess) {
  // Printer 1 gets a scene save first, so that its line can lead to a change of printer.
  Save().GetSceneSave(1, true);
  hud->PopUpMultiScene->Show();
  Frame();
  const std::string line = "HUD/PopUpRoot/PopUpMultiScene/ScrollView/Content/SceneLine1";
  // The position is taken once, with the list open, and used for both cases, so the list must be
  // laid out the same way each time it is shown.
  const engine::Vector2 at = *finger.CenterOf(line);
  struct Case {
    float moved;
    // The order of the cases matters. Once the 10 unit press has changed the printer, it stays
    // changed, so the refused 11 unit press has to come first.
    bool changes;
  } cases[] = {{11, false}, {10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moved);
    hud->PopUpMultiScene->Show();
    Frame();
    // Down, move and up each get a frame of their own, so the popup sees a drag and not a single
    // jump.
    world.GetInput().FeedPointerDown(at);
    Frame();
    world.GetInput().FeedPointerMove({at.x, at.y + c.moved});
    Frame();
    world.GetInput().FeedPointerUp({at.x, at.y + c.moved});
    Frame();
    EXPECT_EQ(manager->IsCurrentScene(1), c.changes);
    // The list closes only together with a change of printer; after a scroll it stays open.
    EXPECT_EQ(hud->PopUpMultiScene->IsShown(), !c.changes);
  }
  // The HUD shows the new printer's currency.
  EXPECT_EQ(hud->CurrencyIcons[0]->sprite, "coin1");
  EXPECT_TRUE(log.Contains("Scroll Distance : 11"));
}

TEST_F(PopUpsTest, LockedPrintersOfferTheirUnlockOrTheLevelTheyWaitFor) {
  // Printer 1 unlocks at level 3 (now), printer 2 at 6, with no early unlock by video.
  Save().Level = 3;
  manager->SkipWorldWithAdLevelTrigger = 0;
  const HugeNumber cost = manager->Scenes[1]->UnlockCost;
  // The surplus of 30 shows that unlocking takes the cost and not the whole balance.
  Scene().currencyBalance = cost + HugeNumber(30.0);
  hud->PopUpMultiScene->Show();
  Frame();
  const std::string content = "HUD/PopUpRoot/PopUpMultiScene/ScrollView/Content/";
  EXPECT_TRUE(ShownPath(content + "SceneLine0/Gain"));
  EXPECT_EQ(TextOf(content + "SceneLine0/Gain"), "100/s");
  EXPECT_TRUE(ShownPath(content + "SceneLine1/ButtonUnlock"));
  EXPECT_TRUE(ShownPath(content + "SceneLine2/LockedButton"));
  EXPECT_EQ(TextOf(content + "SceneLine2/Level"), "Lv.6");
  Press(content + "SceneLine1/ButtonUnlock");
  EXPECT_EQ(Save().UnlockedScenesCount(), 2);
  // The expected value repeats the same addition and subtraction instead of stating 30, so any
  // rounding in HugeNumber affects both sides alike.
  EXPECT_EQ(Scene().currencyBalance, (cost + HugeNumber(30.0)) - cost);
  EXPECT_TRUE(ShownPath(content + "SceneLine1/Gain"));
}

TEST_F(PopUpsTest, ClosingThePrintersListRemembersTheEarlyUnlockPassedOver) {
  // Printer 1 unlocks at level 3; at level 1 it is within a video skip, and buyable.
  Save().Level = 1;
  // The balance covers the cost exactly, so the early unlock is a real offer that can be passed
  // over.
  Scene().currencyBalance = manager->Scenes[1]->UnlockCost;
  // Printer 2 is moved far out of reach, which leaves printer 1 as the one offer that closing the
  // list can refuse.
  manager->Scenes[2]->UnlockAtLevel = 30;
  hud->PopUpMultiScene->Show();
  Frame();
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpMultiScene/ScrollView/Content/SceneLine1/SkipButton/Label"),
            "Level 3 to unlock");
  Press("HUD/PopUpRoot/PopUpMultiScene/CloseButton");
  // Closing without using the skip stores the index of that printer, and IsBuyable then turns
  // false for it.
  EXPECT_EQ(IdleHud::Instance()->RefusedSkipSceneIndex(), 1);
  EXPECT_FALSE(manager->Scenes[1]->IsBuyable()) << "a refused skip no longer counts as buyable";

  Save().Level = 4;  // past its unlock level: the refusal is forgotten
  hud->PopUpMultiScene->Show();
  Frame();
  Press("HUD/PopUpRoot/PopUpMultiScene/CloseButton");
  // The value -1 means that no skip is being refused.
  EXPECT_EQ(IdleHud::Instance()->RefusedSkipSceneIndex(), -1);
}

// The list is useless with a single printer, so neither its button nor the buyable sign on it may
// show. The refresh is called by hand because the printers were removed after the HUD was set up.
TEST_F(PopUpsTest, WithOnePrinterTheListButtonAndTheSignStayHidden) {
  manager->Scenes.resize(1);
  hud->RefreshMultiSceneButton();
  Frame();
  EXPECT_FALSE(ShownPath("HUD/Header/TopRightLayout/PopUpMultiSceneButton"));
  EXPECT_FALSE(ShownPath("HUD/Header/TopRightLayout/PopUpMultiSceneButton/WorldBuyableSign"));
}

// ---- prestige ----

TEST_F(PopUpsTest, PrestigePercentsAreWholePercentsOfTheMultiplier) {
  // The percent must be rounded, not cut off: 1.3f is stored slightly below 1.3, so the part above
  // 1 times 100 is about 29.99999, which cutting would turn into 29. A product such as 1.2f * 1.1f
  // must likewise read 32.
  struct Case {
    float value;
    int percent;
  } cases[] = {{1.0f, 0}, {1.25f, 25}, {1.3f, 30}, {1.2f * 1.1f, 32}, {2.0f, 100}};
  for (const Case& c : cases) EXPECT_EQ(PopUpPrestige::Percent(c.value), c.percent) << c.value;
}

TEST_F(PopUpsTest, PrestigeNotYetPossibleShowsTheBarAndTheCurrentPrestige) {
  // The 80% in the text agrees with 1.2 / 1.5, the potential prestige measured against the one
  // already held.
  Save().PrestigeMultiplier = 1.5f;
  manager->potentialPrestige = 1.2f;
  hud->PopUpPrestige->Show();
  Frame();
  EXPECT_FALSE(ShownPath("HUD/PopUpRoot/PopUpPrestige/Root/ButtonsRoot"));
  EXPECT_TRUE(ShownPath("HUD/PopUpRoot/PopUpPrestige/Root/BarRoot"));
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpPrestige/Root/InactiveText"), "Current prestige: 80%");
  // The bar is expected to be full although the text reads 80%, so the two do not show the same
  // ratio.
  EXPECT_NEAR(hud->PopUpPrestige->BarFill->fillAmount, 1.0f, 1e-5);
}

// With a potential of 1.5 the plain restart gives +50%. The video adds 0.1 for +60% and the
// diamonds add 0.2 for +70%: the bonuses are added to the multiplier, not multiplied with it.
TEST_F(PopUpsTest, APrestigeThroughTheChoiceScreenRestartsWithTheVideoBonus) {
  Save().PrestigeMultiplier = 1;
  manager->potentialPrestige = 1.5f;
  manager->canPrestige = true;
  manager->PrestigeRVValue = 0.1f;
  manager->PrestigeHCValue = 0.2f;
  hud->PopUpPrestige->Show();
  Frame();
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpPrestige/Root/ButtonsRoot/GetButton/Label"),
            "Restart with +50%\nOn all gains");
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpPrestige/Root/ButtonsRoot/HCButton/Label"),
            "Restart with +70%");
  // This button does not restart yet. It closes the first popup and opens a second one, which
  // offers the video bonus or the plain restart.
  Press("HUD/PopUpRoot/PopUpPrestige/Root/ButtonsRoot/GetButton");
  EXPECT_FALSE(hud->PopUpPrestige->IsShown());
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpMorePrestige/Root/YesButton/Label"), "Restart with +60%");
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpMorePrestige/Root/NoButton/Label"),
            "Restart with +50%\nOn all gains");
  Press("HUD/PopUpRoot/PopUpMorePrestige/Root/YesButton");
  Advance(1.1);  // the fade to white, then the restart
  EXPECT_EQ(Save().PrestigeCount, 1);
  // The old multiplier was 1, so the new one is the offered 1.5 + 0.1.
  EXPECT_FLOAT_EQ(Save().PrestigeMultiplier, 1.6f);
  // Runs on past the restart to check that the prestige popup does not come back.
  Advance(1.1);
  EXPECT_FALSE(hud->PopUpPrestige->IsShown());
}

// ---- the timed ×2 ----

TEST_F(PopUpsTest, TheMultiplierBarFillsByItsSteps) {
  // The steps are in seconds and last 10, 20 and 30 minutes, so they end at 10, 30 and 60 minutes.
  // Each step counts as 1 in the ratio however long it is: 11 minutes fill the first step and 1/20
  // of the second, giving 1.05; 31 minutes give 2 + 1/30, about 2.03; 70 minutes stop at 3.
  manager->TimeExtensions = {600, 1200, 1800};
  hud->PopUpMultiplier->Show();
  struct Case {
    double minutesLeft;
    float ratio;
    const char* caption;
    bool canAdd;
  } cases[] = {
      {0, 0, "+ 10 min", true},     {5, 0.5f, "+ 20 min", true},    {11, 1.05f, "+ 30 min", true},
      {20, 1.5f, "+ 30 min", true}, {31, 2.03f, "+ 30 min", false}, {70, 3, "+ 30 min", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutesLeft);
    // The start is set again for each case because frames move the clock. The duration is in
    // minutes, unlike the steps.
    Save().MultiplierStart = clock->UtcNow();
    Save().MultiplierDuration = static_cast<float>(c.minutesLeft);
    Frame();
    EXPECT_NEAR(hud->PopUpMultiplier->FillRatio(), c.ratio, 0.01);
    EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpMultiplier/AdBtn/Label"), c.caption);
    // Time can be added while the last step is still empty: 20 minutes, at ratio 1.5, allow it,
    // while 31 minutes have entered the third step and do not.
    EXPECT_EQ(hud->PopUpMultiplier->CanAddMore(), c.canAdd);
    // The picture takes the ratio divided by the number of steps, so three full steps make a full
    // bar.
    EXPECT_NEAR(hud->PopUpMultiplier->Fill->fillAmount, c.ratio / 3, 0.01);
  }
}

TEST_F(PopUpsTest, AMultiplierWithoutStepsStaysEmptyAndReadsMaxTime) {
  // With no steps the ratio has nothing to be divided by. Running time must not fill the bar, and
  // the video button stays blocked.
  manager->TimeExtensions.clear();
  Save().AddMultiplierTime(5);
  hud->PopUpMultiplier->Show();
  Frame();
  EXPECT_EQ(hud->PopUpMultiplier->FillRatio(), 0);
  EXPECT_EQ(hud->PopUpMultiplier->Fill->fillAmount, 0);
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpMultiplier/AdBtn/Label"), "Max Time");
  EXPECT_FALSE(hud->PopUpMultiplier->AdBtn->IsClickable());
}

TEST_F(PopUpsTest, TheVideoAddsTheNextStep) {
  manager->TimeExtensions = {600, 1200};
  hud->PopUpMultiplier->Show();
  Frame();
  // The first step is 600 seconds, so a multiplier that was not running gets 10 minutes; the
  // tolerance covers the time that the frames take.
  Press("HUD/PopUpRoot/PopUpMultiplier/AdBtn");
  EXPECT_TRUE(Save().IsMultiplierOn());
  EXPECT_NEAR(Save().RemainingMultiplierTime().TotalMinutes(), 10, 0.1);
}

// The bonus needs two things together: a bar that can take no more time, and four hours since the
// last payment.
TEST_F(PopUpsTest, TheMultiplierDiamondBonusComesOncePerCooldownWhenTheBarIsFull) {
  manager->TimeExtensions = {60, 60};
  manager->multiplierHCbonus = 10;
  manager->multiplierCooldownHours = 4;
  const int64_t start = Save().HardCurrencyBalance;
  hud->PopUpMultiplier->Show();
  Frame();
  EXPECT_EQ(Save().HardCurrencyBalance, start) << "the bar can still take time";
  Save().MultiplierStart = clock->UtcNow();
  Save().MultiplierDuration = 30;  // beyond every step: full
  Advance(0.5);
  EXPECT_EQ(Save().HardCurrencyBalance, start + 10);
  EXPECT_TRUE(ShownPath("HUD/PopUpRoot/PopUpMultiplier/Confirmation"));
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpMultiplier/Confirmation/Title"), "Bonus Diamonds!");
  // Half a second has gone by since the popup last found the bar open, so slightly less than four
  // hours remain and the text, cut to minutes, reads 03:59.
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpMultiplier/Explanation"), "Next in 03:59");
  Press("HUD/PopUpRoot/PopUpMultiplier/Confirmation/NiceButton");
  EXPECT_FALSE(ShownPath("HUD/PopUpRoot/PopUpMultiplier/Confirmation"));
  clock->AdvanceSeconds(3 * 3600.0);
  // The 30 minutes ran out during the jump. Restarting them keeps the bar full, so the missing
  // payment here is due to the cooldown alone.
  Save().MultiplierStart = clock->UtcNow();
  Advance(0.5);
  EXPECT_EQ(Save().HardCurrencyBalance, start + 10) << "once per cooldown";
  // The fourth hour ends the cooldown, and with the bar filled again the second payment of 10 is
  // due.
  clock->AdvanceSeconds(3600.0);
  Save().MultiplierStart = clock->UtcNow();
  Advance(0.5);
  EXPECT_EQ(Save().HardCurrencyBalance, start + 20);
}

// Registers itself as the notification port while it is in scope and counts the requests. Clearing
// it in the destructor keeps the port from pointing to a dead object in the next test.
struct CountingNotifications : NotificationPort {
  CountingNotifications() { NotificationPort::SetInstance(this); }
  ~CountingNotifications() override { NotificationPort::Clear(this); }
  void Reschedule() override { ++reschedules; }
  int reschedules = 0;
};

TEST_F(PopUpsTest, TheHudOfferPaysTheOfferCapturedWhenItsVideoStarted) {
  CountingNotifications notifications;
  Advance(1.5);
  // Tap is used instead of Press because Press would run a frame at once; the offer has to change
  // between the tap and the answer of the video.
  ASSERT_TRUE(Tap("HUD/Header/MultiplierLayout/MultiplierButton"));
  manager->multiplierExtentions[0].extraTime = 50;  // the offer changes while the video plays
  Frame();
  EXPECT_TRUE(Save().IsMultiplierOn());
  // The 5 minutes are from the offer as it stood at the tap. A result of 50 would mean that the
  // list was read again after the video.
  EXPECT_FLOAT_EQ(Save().MultiplierDuration, 5);
  EXPECT_EQ(notifications.reschedules, 1);
}

TEST_F(PopUpsTest, TheMultiplierPopupButtonShowsItsTimerWhileTheMultiplierRuns) {
  manager->TimeExtensions = {600};
  // The button is switched on by hand, so the test does not depend on what normally brings it up.
  hud->MultiplierPopUpButton->Owner().SetActive(true);
  Frame();
  const std::string button = "HUD/Header/MultiplierPopUpButton";
  EXPECT_EQ(TextOf(button + "/Status"), "Gain x2");
  EXPECT_TRUE(ShownPath(button + "/NotificationPin"));
  EXPECT_FALSE(ShownPath(button + "/Timer"));
  Save().MultiplierStart = clock->UtcNow();
  // The duration is 62 minutes; after one frame a little less remains, so the timer reads 01:01:59
  // and not 01:02:00.
  Save().MultiplierDuration = 62;
  Frame();
  EXPECT_FALSE(ShownPath(button + "/NotificationPin"));
  EXPECT_EQ(TextOf(button + "/Timer"), "01:01:59");
  Press(button);
  EXPECT_TRUE(hud->PopUpMultiplier->IsShown());
}

// ---- fast-forward ----

TEST_F(PopUpsTest, AShortFastForwardListHidesTheExtraLinesAndALineBuysItsTime) {
  // Each entry is a price in diamonds followed by a time in seconds. Two entries are fewer than
  // the popup's lines, so the rest must be hidden.
  hud->PopUpFastForward->Settings.FastForwards = {{10, 60}, {25, 3600}};
  // The lines are filled from the settings by Init, so it has to run after the list is changed.
  hud->PopUpFastForward->Init();
  Save().HardCurrencyBalance = 30;
  hud->PopUpFastForward->Show();
  Frame();
  const std::string ff = "HUD/PopUpRoot/PopUpFastForward/";
  EXPECT_TRUE(ShownPath(ff + "Line0"));
  EXPECT_TRUE(ShownPath(ff + "Line1"));
  EXPECT_FALSE(ShownPath(ff + "Line2"));
  EXPECT_FALSE(ShownPath(ff + "Line3"));
  EXPECT_FALSE(ShownPath(ff + "FreeLine"));
  EXPECT_EQ(TextOf(ff + "Line1/Description"), "3600 seconds");
  EXPECT_EQ(TextOf(ff + "Line1/ButtonBuy/Price"), "25");
  Press(ff + "Line0/ButtonBuy");
  // The first line costs 10 of the 30 diamonds. Buying closes this popup and opens the one for the
  // bonus.
  EXPECT_EQ(Save().HardCurrencyBalance, 20);
  EXPECT_FALSE(hud->PopUpFastForward->IsShown());
  EXPECT_TRUE(hud->PopUpFastForwardBonus->IsShown());
}

TEST_F(PopUpsTest, AFastForwardTooDearOpensTheDiamondShop) {
  hud->PopUpFastForward->Settings.FastForwards = {{10, 60}};
  hud->PopUpFastForward->Init();
  // Three diamonds do not cover the price of 10, so nothing may be taken and the shop opens in
  // place of the bonus popup.
  Save().HardCurrencyBalance = 3;
  hud->PopUpFastForward->Show();
  Frame();
  Press("HUD/PopUpRoot/PopUpFastForward/Line0/ButtonBuy");
  EXPECT_EQ(Save().HardCurrencyBalance, 3);
  EXPECT_TRUE(hud->IsHardCurrencyPopupOpen());
  EXPECT_FALSE(hud->PopUpFastForwardBonus->IsShown());
}

// ---- settings and cloud sync ----

// A sync service whose answers the test releases.
struct ScriptedCloud : CloudSyncPort {
  // The object is the cloud service only while it is in scope, so a test can bring the service up
  // in the middle of a run by declaring one.
  ScriptedCloud() { CloudSyncPort::SetInstance(this); }
  ~ScriptedCloud() override { CloudSyncPort::Clear(this); }
  bool Enabled() const override { return true; }
  bool IsSignedIn() const override { return signedIn; }
  // The callback is stored, not called, so a test decides when the answer comes and can change the
  // scene before that. Restore works in the same way.
  void SignIn(std::function<void(bool)> done) override { signIns.push_back(std::move(done)); }
  void SignOut() override { signedIn = false; }
  void Restore(std::function<void(RestoreResult)> done) override {
    restores.push_back(std::move(done));
  }
  void RequestSave() override { ++saves; }
  bool signedIn = false;
  int saves = 0;
  std::vector<std::function<void(bool)>> signIns;
  std::vector<std::function<void(RestoreResult)>> restores;
};

TEST_F(PopUpsTest, SoundAndHapticsSwitchesFlipTheSaveAndTheirColours) {
  hud->PopUpSettings->Show();
  Frame();
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpSettings/Version").substr(0, 1), "v");
  EXPECT_NE(TextOf("HUD/PopUpRoot/PopUpSettings/Version").find("NotSet"), std::string::npos);
  // Sound starts switched on, so the first press turns it off and the second turns it on again;
  // the picture's colour must follow both times.
  for (bool expected : {false, true}) {
    Press("HUD/PopUpRoot/PopUpSettings/SoundButton");
    EXPECT_EQ(Save().SoundActive, expected);
    EXPECT_EQ(hud->PopUpSettings->SoundPicture->color,
              ActivePalette().GetColor(expected ? ColorId::UIPicto : ColorId::PictoDisabled));
  }
  Press("HUD/PopUpRoot/PopUpSettings/HapticsButton");
  EXPECT_FALSE(Save().HapticsActive);
}

TEST_F(PopUpsTest, WithoutCloudSyncTheSignInSectionIsHidden) {
  hud->PopUpSettings->Show();
  Frame();
  EXPECT_FALSE(ShownPath("HUD/PopUpRoot/PopUpSettings/SocialSection"));
  ScriptedCloud cloud;  // the service comes alive while the popup is open
  Frame();
  EXPECT_TRUE(ShownPath("HUD/PopUpRoot/PopUpSettings/SocialSection"));
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpSettings/SocialSection/UserId"), "Not Connected");
}

TEST_F(PopUpsTest, ARestoreWaitsForItsAnswerAndTellsTheOutcome) {
  ScriptedCloud cloud;
  cloud.signedIn = true;
  // The identifier comes from the save, while signedIn decides whether it is shown at all.
  Save().ServiceUserID = "p-17";
  hud->PopUpSettings->Show();
  Frame();
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpSettings/SocialSection/UserId"), "Your ID is: p-17");
  struct Case {
    CloudSyncPort::RestoreResult result;
    const char* message;
  } cases[] = {
      {CloudSyncPort::RestoreResult::Failed, "Restoration failed. Please try again later."},
      {CloudSyncPort::RestoreResult::Restored, "Restoration successful."},
      {CloudSyncPort::RestoreResult::NothingMore, "Nothing more to restore."},
  };
  const std::string restore = "HUD/PopUpRoot/PopUpSettings/SocialSection/RestoreButton";
  // Each round runs a full cycle of press, pending, answer and message, so the button must recover
  // after a failure as well as after a success.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Press(restore);
    ASSERT_EQ(cloud.restores.size(), 1u);
    EXPECT_TRUE(hud->PopUpSettings->IsRestoring());
    EXPECT_TRUE(ShownPath(restore + "/Progress"));
    EXPECT_FALSE(hud->PopUpSettings->RestoreButton->IsClickable());
    // Tap is used because Press asserts that the tap is accepted, which a blocked button need not
    // do.
    Tap(restore);  // pending: the press does nothing
    EXPECT_EQ(cloud.restores.size(), 1u);
    // The callback is moved out and the list emptied before the answer is given, so the next round
    // again finds exactly one request.
    auto answer = std::move(cloud.restores.front());
    cloud.restores.clear();
    answer(c.result);
    Frame();
    EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpInfo/Description"), c.message);
    EXPECT_FALSE(ShownPath(restore + "/Progress"));
    EXPECT_TRUE(hud->PopUpSettings->RestoreButton->IsClickable());
    // The message has to be closed, or it would cover the restore button in the next round.
    Press("HUD/PopUpRoot/PopUpInfo/AcceptButton");
    Frame();
  }
}

// The sign-in callback outlives the popup that passed it. It must notice that its owner is gone
// and return without touching it.
TEST_F(PopUpsTest, ASignInAnswerAfterTheHudIsGoneDoesNothing) {
  ScriptedCloud cloud;
  hud->PopUpSettings->Show();
  Frame();
  Press("HUD/PopUpRoot/PopUpSettings/SocialSection/SignInButton");
  ASSERT_EQ(cloud.signIns.size(), 1u);
  // The next frame completes the destruction, after which hud and its popups may no longer be used
  // in this test.
  world.FindPath("HUD")->Destroy();
  Frame();
  cloud.signedIn = true;
  cloud.signIns.front()(true);
  // A successful sign-in normally has a popup to act for; here no save may be requested.
  EXPECT_EQ(cloud.saves, 0);
}

// ---- free diamonds ----

struct FixedTrustedTime : TrustedTimePort {
  // The time is stored before the object registers itself, so a reader that finds the port also
  // finds a valid time. It stays fixed while the test clock moves on.
  explicit FixedTrustedTime(base::DateTime t) : now(t) { TrustedTimePort::SetInstance(this); }
  ~FixedTrustedTime() override { TrustedTimePort::Clear(this); }
  std::optional<base::DateTime> Now() const override { return now; }
  base::DateTime now;
};
// Records the time passed with each opening instead of showing a lottery, so the hand-over can be
// checked without the real popup.
struct RecordingLottery : LotteryPort {
  RecordingLottery() { LotteryPort::SetInstance(this); }
  ~RecordingLottery() override { LotteryPort::Clear(this); }
  void Open(const base::DateTime& time) override { opened.push_back(time); }
  std::vector<base::DateTime> opened;
};

TEST_F(PopUpsTest, TheFreeDiamondClaimOpensTheLotteryOnlyOnceItsServiceIsThere) {
  FixedTrustedTime trusted(clock->UtcNow());
  // Nine hours since the last claim is past the waiting time, so a claim is due.
  Save().LastClaimHardCurrencyDate = clock->UtcNow().AddHours(-9);
  hud->OpenMoreHardCurrency();
  Frame();
  const std::string shop = "HUD/PopUpRoot/PopUpMoreHardCurrency/";
  EXPECT_EQ(TextOf(shop + "Message"), "Get up to 100 free Diamonds!");
  EXPECT_TRUE(ShownPath(shop + "ClaimButton"));
  EXPECT_FALSE(hud->PopUpMoreHardCurrency->ClaimButton->IsClickable()) << "no lottery yet";
  RecordingLottery lottery;
  Frame();
  Press(shop + "ClaimButton");
  ASSERT_EQ(lottery.opened.size(), 1u);
  // The lottery receives the trusted time and not the device clock, which the frames have moved on
  // in the meantime.
  EXPECT_EQ(lottery.opened[0], trusted.now);
  EXPECT_FALSE(hud->PopUpMoreHardCurrency->IsShown());

  // Seven hours after a claim one hour is left, so the wait between claims is eight hours, and the
  // locked button replaces the claim button.
  Save().LastClaimHardCurrencyDate = clock->UtcNow().AddHours(-7);
  hud->OpenMoreHardCurrency();
  Frame();
  EXPECT_EQ(TextOf(shop + "Message"), "Next in 01:00:00");
  EXPECT_FALSE(ShownPath(shop + "ClaimButton"));
  EXPECT_TRUE(ShownPath(shop + "LockedButton"));
}

// ---- diamond grant and ad offer ----

TEST_F(PopUpsTest, TheDiamondGrantPaysTimesItsMultiplierOrPlainOnClose) {
  const int64_t start = Save().HardCurrencyBalance;
  // The arguments start with the amount and its multiplier, so collecting pays 10 × 3 = 30. The
  // empty message must hide its text object and not leave a blank one.
  hud->GiveHCBonus(10, 3, "Daily", "", "Get x3", "LoginBonus", "", true);
  Frame();
  EXPECT_FALSE(ShownPath("HUD/PopUpRoot/PopUpBonusHC/Message"));
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpBonusHC/Amount"), "10");
  Press("HUD/PopUpRoot/PopUpBonusHC/CollectButton");
  EXPECT_EQ(Save().HardCurrencyBalance, start + 30);
  EXPECT_FALSE(hud->PopUpBonusHC->IsShown());

  hud->GiveHCBonus(10, 3, "Daily", "Come back tomorrow", "Get x3", "LoginBonus", "", true);
  // The close control is pressed only after a delay of 1.6 seconds. Leaving this way pays the
  // plain 10, which brings the total to 40.
  Advance(1.6);
  Press("HUD/PopUpRoot/PopUpBonusHC/CloseButton");
  EXPECT_EQ(Save().HardCurrencyBalance, start + 40);
  // The event names are the tracking identifier plus a suffix, and the multiplied payment has a
  // suffix of its own, so both ways out can be told apart.
  EXPECT_NE(Event("LoginBonus_collected"), nullptr);
  EXPECT_NE(Event("LoginBonus_collectedx3"), nullptr);
}

TEST_F(PopUpsTest, AnAdOfferWithoutAVideoCanBeLeftByItsCloseControlOrTheBackKey) {
  // The cast is unchecked and relies on the fixture having put a scripted video in the slot.
  static_cast<platform::ScriptedRewardedVideo*>(&*videoSlot)->SetReady(false);
  // Collects every answer, so comparing the whole list checks the number of calls as well as their
  // values.
  std::vector<bool> answers;
  hud->ShowAdPopup("gift", "Gift", [&](bool ok) { answers.push_back(ok); });
  Frame();
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpAd/VideoStatus"), "Waiting for video.");
  EXPECT_FALSE(Tap("HUD/PopUpRoot/PopUpAd/CloseButton")) << "out of reach for 1.5 s";
  Advance(1.6);
  Press("HUD/PopUpRoot/PopUpAd/CloseButton");
  EXPECT_EQ(answers, std::vector<bool>{false});
  Frame();
  EXPECT_EQ(world.FindPath("HUD/PopUpRoot/PopUpAd"), nullptr);

  hud->ShowAdPopup("gift", "Gift", [&](bool ok) { answers.push_back(ok); });
  Frame();
  // The back key must answer the offer just as the close control does: with false, and once.
  world.GetInput().FeedBack();
  Frame();
  Frame();
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
  EXPECT_FALSE(hud->IsPopupOpened());
}

TEST_F(PopUpsTest, AWatchedVideoAnswersTheAdOfferOnce) {
  std::vector<bool> answers;
  hud->ShowAdPopup("gift", "Gift", [&](bool ok) { answers.push_back(ok); });
  Frame();
  Press("HUD/PopUpRoot/PopUpAd/AcceptButton");
  // One more frame gives a second answer the chance to appear before the list is compared.
  Frame();
  EXPECT_EQ(answers, std::vector<bool>{true});
}

// ---- the tutorial's hold on closing ----

struct ScriptedTutorial : TutorialPort {
  // Stands in for the tutorial service. By default it points at no object, no button and no
  // upgrade, which holds nothing open.
  ScriptedTutorial() { TutorialPort::SetInstance(this); }
  ~ScriptedTutorial() override { TutorialPort::Clear(this); }
  engine::SceneObject* CurrentTargetObject() const override { return target; }
  engine::SceneObject* CurrentButtonTarget() const override { return button; }
  int CurrentTargetUpgrade() const override { return upgrade; }
  engine::SceneObject* target = nullptr;
  engine::SceneObject* button = nullptr;
  int upgrade = -1;
};

TEST_F(PopUpsTest, DuringATutorialStepPopupsCloseOnlyAsTheStepAllows) {
  PopUpUpgrades* popup = hud->OnPopUpUpgradesButtonClicked({0, 1}, {}, "");
  Frame();
  EXPECT_TRUE(popup->CanBeClosed()) << "no tutorial";
  Save().CurrentTutorial = 1;
  // The save says that a tutorial is running, but no service can name its target, so the popup
  // must not be locked.
  EXPECT_TRUE(popup->CanBeClosed()) << "no tutorial service";
  ScriptedTutorial tutorial;
  engine::SceneObject* inside = world.FindPath(std::string(kUpgrades) + "/CloseButton");
  engine::SceneObject* outside = world.FindPath("HUD/Header/SettingsButton");
  // The two kinds of target work in opposite ways. A target object inside the popup allows closing
  // and one outside forbids it; a button target inside forbids closing and one outside allows it.
  // An upgrade target forbids closing when the popup lists it: 1 is listed, 2 is not.
  struct Case {
    engine::SceneObject* target;
    engine::SceneObject* button;
    int upgrade;
    bool closes;
  } cases[] = {
      {inside, nullptr, -1, true},  {outside, nullptr, -1, false}, {nullptr, inside, -1, false},
      {nullptr, outside, -1, true}, {nullptr, nullptr, 1, false},  {nullptr, nullptr, 2, true},
      {nullptr, nullptr, -1, true},
  };
  for (const Case& c : cases) {
    tutorial.target = c.target;
    tutorial.button = c.button;
    tutorial.upgrade = c.upgrade;
    EXPECT_EQ(popup->CanBeClosed(), c.closes)
        << (c.target ? c.target->Name() : "-") << " " << (c.button ? c.button->Name() : "-") << " "
        << c.upgrade;
  }
  // The last case left both object targets empty, so upgrade 0 alone holds the popup. This time
  // the rule is tested through a real press on the close button.
  tutorial.upgrade = 0;
  Press(std::string(kUpgrades) + "/CloseButton");
  EXPECT_TRUE(popup->IsShown()) << "the step's upgrade is in it";
}

// ---- HUD controls through ports ----

struct RecordingLogInBonus : LogInBonusPort {
  RecordingLogInBonus() { LogInBonusPort::SetInstance(this); }
  ~RecordingLogInBonus() override { LogInBonusPort::Clear(this); }
  // Keeps the flag of each call, so a test sees both how often the popup was opened and in which
  // mode.
  void OpenPopup(bool afterWelcomeBack) override { opened.push_back(afterWelcomeBack); }
  std::vector<bool> opened;
};

TEST_F(PopUpsTest, TheLoginBonusButtonComesAliveWithItsService) {
  const std::string button = "HUD/Header/TopRightLayout/PopUpLogInBonusButton";
  Frame();
  EXPECT_FALSE(hud->PopUpLogInBonusButton->IsClickable());
  // The result is ignored on purpose: whether or not the tap lands, it must do no harm while the
  // port is empty.
  Tap(button);  // nothing installed: nothing to open, nothing breaks
  RecordingLogInBonus login;
  Frame();
  Press(button);
  // The HUD button opens the popup in its ordinary mode, so the welcome-back flag is false.
  EXPECT_EQ(login.opened, std::vector<bool>{false});
}

TEST_F(PopUpsTest, HudButtonsOpenTheirPopups) {
  struct Case {
    const char* button;
    const char* popup;
  } cases[] = {
      {"HUD/Header/TopRightLayout/PopUpMultiSceneButton", "HUD/PopUpRoot/PopUpMultiScene"},
      {"HUD/Header/TopRightLayout/PopUpFastForwardButton", "HUD/PopUpRoot/PopUpFastForward"},
      {"HUD/Header/SettingsButton", "HUD/PopUpRoot/PopUpSettings"},
      {"HUD/Header/PopUpMoreHardCurrencyButton", "HUD/PopUpRoot/PopUpMoreHardCurrency"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Press(c.button);
    EXPECT_TRUE(ShownPath(c.popup));
    // Each popup is closed before the next button is pressed, so it cannot cover the header.
    Press(std::string(c.popup) + "/CloseButton");
    EXPECT_FALSE(ShownPath(c.popup));
  }
}

TEST_F(PopUpsTest, TheInfoDemoAsksThenReportsTheAnswer) {
  // The demo button is switched on by hand before it can be pressed.
  hud->PopUpInfoButton->Owner().SetActive(true);
  Press("HUD/Header/PopUpInfoButton");
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpInfo/Title"), "Bonus!!");
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpInfo/Description"), "This is a bonus");
  Press("HUD/PopUpRoot/PopUpInfo/DeclineButton");
  // The answer is shown in an info popup under the same path as the question, so a further frame
  // is run before its texts are read.
  Frame();
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpInfo/Title"), "Response");
  EXPECT_EQ(TextOf("HUD/PopUpRoot/PopUpInfo/Description"), "Popup was rejected.");
}

TEST_F(PopUpsTest, ConsoleCommandsMoveTheBottomBarAndToggleTheBonusCamera) {
  // Records the camera switches in place of a real bonus layer; it is registered as soon as the
  // variable is defined, before any command runs.
  struct Layer : BonusLayerPort {
    Layer() { BonusLayerPort::SetInstance(this); }
    ~Layer() override { BonusLayerPort::Clear(this); }
    void SetCameraActive(bool on) override { camera.push_back(on); }
    std::vector<bool> camera;
  } layer;
  platform::DebugConsole& console = platform::DebugConsole::Instance();
  // The number becomes the vertical offset of the bottom bar, and the second argument shows the
  // banner background behind it.
  console.Execute("ElevateBottomButtons 150 true");
  EXPECT_EQ(world.FindPath("HUD/Bottom")->GetComponent<engine::RectTransform>()->anchoredPosition,
            (engine::Vector2{0, 150}));
  EXPECT_TRUE(ShownPath("HUD/Bottom/BannerBackground"));
  // The command reaches the layer through its port, with the text "false" parsed into the switch
  // value.
  console.Execute("ToggleCameraBonus false");
  EXPECT_EQ(layer.camera, std::vector<bool>{false});
}

}  // namespace
