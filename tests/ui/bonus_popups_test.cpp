// The bonus popup and the message box, pressed through the UI raycast: amounts, captions,
// grants, analytics events and what follows a reward.
#include "ui/pop_up_bonus.h"
#include "ui/pop_up_info.h"
#include "ui_fixture.h"

namespace {

// Paths serve for lookups, shown checks and presses alike, so renaming a scene object breaks the
// tests that name it.
constexpr const char* kBonus = "HUD/PopUpRoot/PopUpBonus";

// The child may itself be a path: "MultiplyCollectButton/Label" gives the text inside the button.
std::string At(const std::string& child) {
  return std::string(kBonus) + "/" + child;
}

// Most tests open the popup through GiveLevelUp. Those that check the first moments or a diamond
// bonus call the HUD or the popup themselves.
class BonusPopUpTest : public HudTest {
 protected:
  // "LvlUp" names the placement and also starts the event names expected below: LvlUpClosed when
  // closed, LvlUpMul when multiplied.
  void GiveLevelUp(double amount = 1000, int multiplier = 3) {
    hud->GiveBonus(HugeNumber(amount), "Level Up!", "levelup", "World level increased!", "cash",
                   "Get X3", "LvlUp", multiplier);
    Frame();
    // The close button ignores presses at first, so a test that taps it straight after this call
    // relies on the wait.
    WaitForCloseButton();
  }
};

TEST_F(BonusPopUpTest, ShowsTheAmountItPaysWhateverThePrestigeAndTheCaptions) {
  economy.prestige = 1.5f;  // already inside the amount: not applied again
  GiveLevelUp(1000, 3);
  EXPECT_TRUE(Shown(kBonus));
  EXPECT_TRUE(hud->IsPopupOpened());
  EXPECT_EQ(TextAt(At("Title")), "Level Up!");
  EXPECT_EQ(TextAt(At("Message")), "World level increased!");
  EXPECT_EQ(TextAt(At("Amount")), "1k");
  // The label is the text passed in, while the caption is built from the multiplier, hence "X3"
  // here and "x3" there.
  EXPECT_EQ(TextAt(At("MultiplyCollectButton/Label")), "Get X3");
  EXPECT_EQ(TextAt(At("MultiplyCollectButton/Caption")), "Get x3");
  EXPECT_FALSE(Shown(At("HCButton")));  // diamonds are not offered by default
  EXPECT_EQ(TextAt(At("VideoStatus")), "");
  EXPECT_EQ(hud->PopUpBonus->MultiplyCollectButton->AdName, "LvlUp");
}

TEST_F(BonusPopUpTest, TheCloseButtonCannotBeHitDuringTheFirstSecondAndAHalf) {
  // Opened without GiveLevelUp, whose wait would use up the very delay measured here.
  hud->GiveBonus(HugeNumber(1000.0), "Cash Bonus!", "", "", "cash", "Get X3", "CashBonus", 3);
  Frame();
  // The result of this press is not asserted; what counts is that the popup stays and nothing is
  // paid.
  Tap(At("CloseButton"));
  Run(1.2);
  Tap(At("CloseButton"));
  EXPECT_TRUE(Shown(kBonus));
  EXPECT_TRUE(economy.cashGains.empty());
  // 1.2 s and 0.3 s make up the 1.5 s after which the button answers.
  Run(0.3);
  ASSERT_TRUE(Tap(At("CloseButton")));
  EXPECT_FALSE(Shown(kBonus));
  // One gain shows that the two early presses were not kept and paid later.
  EXPECT_EQ(economy.cashGains.size(), 1u);
}

TEST_F(BonusPopUpTest, CaptionsFollowTheMultiplier) {
  struct Case {
    int multiplier;
    const char* caption;
  };
  // A multiplier of 0 or 1 changes nothing worth announcing, so the suffix starts at 2.
  for (Case c : {Case{0, "Get"}, Case{1, "Get"}, Case{2, "Get x2"}, Case{5, "Get x5"}})
    EXPECT_EQ(GetCaption(c.multiplier), c.caption);
}

TEST_F(BonusPopUpTest, EarlyLevelsMultiplyAndTheLeastBonusIsAFloor) {
  struct Case {
    int level;
    int multiplyBefore;
    double bonus;
    const char* shown;
  };
  // The last row fixes the order of the steps: 10 is doubled to 20, then raised to 50. Applying
  // the floor first would give 100. A MultiplyBonusBeforeLevel of -1 leaves level 10 without
  // doubling.
  const Case cases[] = {
      {3, 5, 1000, "2k"},  // level <= MultiplyBonusBeforeLevel: x StartGameBonusMultiplier
      {5, 5, 1000, "2k"}, {6, 5, 1000, "1k"}, {10, -1, 10, "50"},  // below MinBonus
      {3, 5, 10, "50"},  // doubled to 20, still below the floor
  };
  for (const Case& c : cases) {
    economy.level = c.level;
    economy.settings.MultiplyBonusBeforeLevel = c.multiplyBefore;
    // An open popup drops a smaller bonus, so without this the 10 of the fourth row would lose to
    // the 1000 of the third.
    hud->PopUpBonus->Owner().SetActive(false);
    GiveLevelUp(c.bonus);
    EXPECT_EQ(TextAt(At("Amount")), c.shown) << c.level << " " << c.bonus;
  }
}

TEST_F(BonusPopUpTest, ClosingPaysThePlainAmountAndAsksForAnInterstitial) {
  GiveLevelUp(1000);
  // Taken after opening, so that only a save made by the closing can raise the count.
  int savesBefore = economy.saves;
  ASSERT_TRUE(Tap(At("CloseButton")));
  EXPECT_EQ(economy.cashGains, std::vector<HugeNumber>{HugeNumber(1000.0)});
  EXPECT_EQ(EventNames(), std::vector<std::string>{"LvlUpClosed"});
  EXPECT_GT(economy.saves, savesBefore);
  EXPECT_FALSE(Shown(kBonus));
  EXPECT_FALSE(hud->IsPopupOpened());
  EXPECT_NE(world.FindPath("HUD/FXFront/PopMoneyBigFX"), nullptr);  // the cash burst
  EXPECT_TRUE(Logged("IS tried to launch, Placement : LvlUp"));
  EXPECT_TRUE(Logged("Callback: False"));
  // The interstitial leaves its trace in the log and not in this list, so the rating attempt stays
  // the last call recorded.
  EXPECT_EQ(economy.calls.back(), "TryShowingRating");
}

TEST_F(BonusPopUpTest, AWatchedVideoPaysTheMultipliedAmountWithRainAndNoInterstitial) {
  GiveLevelUp(1000, 3);
  ASSERT_TRUE(Tap(At("MultiplyCollectButton")));
  Frame();  // the video's result
  EXPECT_EQ(economy.cashGains, std::vector<HugeNumber>{HugeNumber(3000.0)});
  // The comparison also fixes the order: the video is reported before the multiplied collect.
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"RVWatched", "LvlUpMul"}));
  EXPECT_FALSE(Shown(kBonus));
  // The rain starts a moment after the payment: absent in this frame, present 0.12 s later.
  EXPECT_EQ(world.FindPath("HUD/FXBack/MoneyRainFX"), nullptr);
  Run(0.12);
  EXPECT_NE(world.FindPath("HUD/FXBack/MoneyRainFX"), nullptr);
  EXPECT_FALSE(Logged("IS tried to launch, Placement : LvlUp"));
  EXPECT_EQ(economy.calls.back(), "TryShowingRating");
}

TEST_F(BonusPopUpTest, ASkippedVideoPaysNothingAndLeavesThePopupOpen) {
  GiveLevelUp(1000, 3);
  // Queued before the press, because the press is what starts the video.
  video->QueueResult(platform::VideoResult::Skipped);
  ASSERT_TRUE(Tap(At("MultiplyCollectButton")));
  Frame();
  EXPECT_TRUE(economy.cashGains.empty());
  EXPECT_EQ(TextAt("HUD/PopUpRoot/PopUpInfo/Description"),
            "You must watch the video until the end to claim your bonus.");
  // The explanation opens as a message box of its own; answering it leads back to the bonus, which
  // can still be claimed.
  ASSERT_TRUE(Tap("HUD/PopUpRoot/PopUpInfo/AcceptButton"));
  Frame();
  EXPECT_TRUE(Shown(kBonus));
  EXPECT_EQ(EventNames(), std::vector<std::string>{"RVFailed"});
  EXPECT_TRUE(economy.cashGains.empty());
}

TEST_F(BonusPopUpTest, WithoutAVideoTheButtonCannotBePressedAndTheStatusSaysWhy) {
  video->SetReady(false);
  GiveLevelUp();
  EXPECT_EQ(TextAt(At("VideoStatus")), "Waiting for video.");
  EXPECT_FALSE(hud->PopUpBonus->MultiplyCollectButton->IsClickable());
  Tap(At("MultiplyCollectButton"));
  Frame();
  // No placement was requested, so the press was stopped before it reached the video port.
  EXPECT_TRUE(video->shownPlacements.empty());
  EXPECT_TRUE(Shown(kBonus));
  // The video is still not ready, so the connection message takes precedence. It appears on the
  // next frame without reopening the popup.
  reachSlot->SetOnline(false);
  Frame();
  EXPECT_EQ(TextAt(At("VideoStatus")), "Internet required.");
}

TEST_F(BonusPopUpTest, DiamondsBuyTheMultipliedCollectWhenOffered) {
  economy.settings.UseHCInPopUpBonus = true;
  economy.settings.PopUpBonusHCCost = 5;
  GiveLevelUp(1000, 3);
  EXPECT_TRUE(Shown(At("HCButton")));
  EXPECT_EQ(TextAt(At("HCButton/Label")), "Get x3");
  EXPECT_EQ(TextAt(At("HCButton/Price")), "5");
  ASSERT_TRUE(Tap(At("HCButton")));
  EXPECT_EQ(economy.diamonds, 95);
  EXPECT_EQ(economy.cashGains, std::vector<HugeNumber>{HugeNumber(3000.0)});
  // Spending is the first call recorded, so the price is taken before anything else is asked of
  // the economy.
  EXPECT_EQ(economy.calls.front(), "SpendHardCurrency 5 LvlUp");
  // No RVWatched here: paying with diamonds skips the video.
  EXPECT_EQ(EventNames(), std::vector<std::string>{"LvlUpMul"});
}

TEST_F(BonusPopUpTest, NotEnoughDiamondsPaysNothing) {
  economy.settings.UseHCInPopUpBonus = true;
  // The price is not set in this test, which relies on it being above 4.
  economy.diamonds = 4;
  GiveLevelUp(1000, 3);
  ASSERT_TRUE(Tap(At("HCButton")));  // short of diamonds, it still looks active
  EXPECT_EQ(economy.diamonds, 4);
  EXPECT_TRUE(economy.cashGains.empty());
  EXPECT_TRUE(Shown(kBonus));
  EXPECT_TRUE(Shown("HUD/PopUpRoot/PopUpMoreHardCurrency"));
}

TEST_F(BonusPopUpTest, DiamondBonusesPayWholeDiamondsWithTheirSources) {
  // The fraction is cut before multiplying: 7.9 becomes 7 and pays 14 when doubled, where 15.8 cut
  // afterwards would pay 15.
  hud->PopUpBonus->Show(HugeNumber(7.9), "Diamonds!", "", "", "diamond", "Get X2", "Gift", 2, true);
  Frame();
  WaitForCloseButton();
  EXPECT_EQ(TextAt(At("Amount")), "7");
  ASSERT_TRUE(Tap(At("CloseButton")));
  hud->PopUpBonus->Show(HugeNumber(7.9), "Diamonds!", "", "", "diamond", "Get X2", "Gift", 2, true);
  Frame();
  // No wait is needed this time, as only the close button has the delay.
  ASSERT_TRUE(Tap(At("MultiplyCollectButton")));
  Frame();
  EXPECT_EQ(economy.calls[0], "GainHardCurrency 7 GiftClosed");
  // Index 2, because the rating attempt that ends the first close sits between the two gains.
  EXPECT_EQ(economy.calls[2], "GainHardCurrency 14 GiftMul");
  EXPECT_TRUE(economy.cashGains.empty());
  Run(0.12);
  // Diamond rain falls in FXFront, unlike the cash rain, which is looked up in FXBack.
  EXPECT_NE(world.FindPath("HUD/FXFront/HCRainFX"), nullptr);
}

TEST_F(BonusPopUpTest, ASmallerBonusIsDroppedAndALargerOneReplacesIt) {
  GiveLevelUp(1000);
  GiveLevelUp(500);
  EXPECT_EQ(TextAt(At("Amount")), "1k");
  GiveLevelUp(2000);
  EXPECT_EQ(TextAt(At("Amount")), "2k");
  ASSERT_TRUE(Tap(At("CloseButton")));
  // A single gain of 2000: the larger bonus replaces the open one, and the replaced 1000 is not
  // paid.
  EXPECT_EQ(economy.cashGains, std::vector<HugeNumber>{HugeNumber(2000.0)});
}

TEST_F(BonusPopUpTest, WithItsCloseControlHiddenTheBackKeyDoesNothing) {
  GiveLevelUp();
  // The back key acts through the close control, so hiding that control disables both ways out.
  hud->PopUpBonus->CloseButton->Owner().SetActive(false);
  world.GetInput().FeedBack();
  Frame();
  EXPECT_TRUE(Shown(kBonus));
  EXPECT_TRUE(economy.cashGains.empty());
  hud->PopUpBonus->CloseButton->Owner().SetActive(true);
  world.GetInput().FeedBack();
  Frame();
  EXPECT_FALSE(Shown(kBonus));
  // Leaving by the back key pays just as a press on the close button does.
  EXPECT_EQ(economy.cashGains.size(), 1u);
}

TEST_F(BonusPopUpTest, TheRatingQuestionReplacesTheInterstitial) {
  economy.ratingOpens = true;
  GiveLevelUp();
  ASSERT_TRUE(Tap(At("CloseButton")));
  // The rating is tried first, and the interstitial follows only when no question opened.
  EXPECT_EQ(economy.calls.back(), "TryShowingRating");
  EXPECT_FALSE(Logged("IS tried to launch, Placement : LvlUp"));
}

TEST_F(BonusPopUpTest, DuringATutorialNoRatingAndNoInterstitialFollow) {
  economy.tutorial = true;
  GiveLevelUp();
  ASSERT_TRUE(Tap(At("CloseButton")));
  // The tutorial holds back what follows the reward, not the reward itself.
  EXPECT_EQ(economy.cashGains.size(), 1u);
  EXPECT_TRUE(std::find(economy.calls.begin(), economy.calls.end(), "TryShowingRating") ==
              economy.calls.end());
  EXPECT_FALSE(Logged("IS tried to launch, Placement : LvlUp"));
}

// ---- the message box ----

TEST_F(HudTest, AMessageBoxWithoutDeclineOrPictureShowsOneButton) {
  // Collecting answers in a list checks their number too: a callback run twice would leave two
  // entries.
  std::vector<bool> answers;
  hud->ShowMessage("", "Away time extended to 4h!", "Ok!", "", "",
                   [&](bool a) { answers.push_back(a); });
  Frame();
  EXPECT_TRUE(Shown("HUD/PopUpRoot/PopUpInfo"));
  EXPECT_EQ(TextAt("HUD/PopUpRoot/PopUpInfo/Description"), "Away time extended to 4h!");
  EXPECT_EQ(TextAt("HUD/PopUpRoot/PopUpInfo/AcceptButton/Label"), "Ok!");
  EXPECT_FALSE(Shown("HUD/PopUpRoot/PopUpInfo/DeclineButton"));
  EXPECT_FALSE(Shown("HUD/PopUpRoot/PopUpInfo/Picture"));
  ASSERT_TRUE(Tap("HUD/PopUpRoot/PopUpInfo/AcceptButton"));
  EXPECT_EQ(answers, std::vector<bool>{true});
  // The answer arrives during the press itself, but the box leaves the scene only by the next
  // frame.
  Frame();
  EXPECT_EQ(world.FindPath("HUD/PopUpRoot/PopUpInfo"), nullptr);  // destroyed once answered
  EXPECT_FALSE(hud->IsPopupOpened());
}

TEST_F(HudTest, TheRatingQuestionAnswersNoThroughItsDeclineButton) {
  std::vector<bool> answers;
  hud->ShowMessage("", "Do you like this game?", "Yes", "No", "rating",
                   [&](bool a) { answers.push_back(a); });
  Frame();
  EXPECT_TRUE(Shown("HUD/PopUpRoot/PopUpInfo/Picture"));
  EXPECT_EQ(TextAt("HUD/PopUpRoot/PopUpInfo/DeclineButton/Label"), "No");
  ASSERT_TRUE(Tap("HUD/PopUpRoot/PopUpInfo/DeclineButton"));
  Tap("HUD/PopUpRoot/PopUpInfo/DeclineButton");  // gone: a second press answers nothing
  EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(HudTest, TheBackKeyClosesTheLastOpenedPopupFirst) {
  std::vector<std::string> answers;
  hud->ShowMessage("", "first", "Ok", "", "", [&](bool) { answers.push_back("first"); });
  hud->ShowMessage("", "second", "Yes", "No", "",
                   [&](bool a) { answers.push_back(a ? "second yes" : "second no"); });
  Frame();
  EXPECT_EQ(hud->OpenedPopUps().size(), 2u);
  // Each back press closes one popup, and on a box with two buttons it counts as declining.
  world.GetInput().FeedBack();
  Frame();
  EXPECT_EQ(answers, std::vector<std::string>{"second no"});
  world.GetInput().FeedBack();
  Frame();
  EXPECT_EQ(answers, (std::vector<std::string>{"second no", "first"}));
  // The answered box needs one more frame before it stops counting as open.
  Frame();
  EXPECT_FALSE(hud->IsPopupOpened());
}

TEST_F(HudTest, TheBackKeyWithNothingOpenAsksBeforeQuitting) {
  world.GetInput().FeedBack();
  Frame();
  EXPECT_EQ(TextAt("HUD/PopUpRoot/PopUpInfo/Description"),
            "Do you really want to exit " + platform::AppInfo::Instance().ProductName() + "?");
  // Declining must leave the quit flag unset; the back key alone only asks.
  ASSERT_TRUE(Tap("HUD/PopUpRoot/PopUpInfo/DeclineButton"));
  EXPECT_FALSE(platform::AppInfo::Instance().QuitRequested());
}

}  // namespace
