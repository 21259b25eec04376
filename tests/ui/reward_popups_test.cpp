// The fast-forward, welcome-back and friendly bonus popups, pressed through the UI raycast:
// their timelines, grants, captions, analytics events and the chains that follow them.
#include "ui/pop_up_fast_forward_bonus.h"
#include "ui/pop_up_friendly_bonus_script.h"
#include "ui/pop_up_welcome_back.h"
#include "ui_fixture.h"

#include "economy/game_ports.h"

namespace {

// ---- fast-forward ----

constexpr const char* kFF = "HUD/PopUpRoot/PopUpFastForwardBonus";
// These tests show a popup on the HUD, run frames through its timeline, press its buttons by scene
// path and compare what the fake economy, social and video services recorded. The expected call
// lists are compared whole and in order, so a grant paid twice or a stray request fails too.
// Settings, level, diamonds and away time are set before a popup is shown. Buttons that appear
// late need enough time run before a tap can reach them, and a video's result needs one more
// frame.
std::string FF(const std::string& child) {
  return std::string(kFF) + "/" + child;
}

TEST(FastForwardClock, WritesHoursMinutesAndSeconds) {
  struct Case {
    int seconds;
    const char* text;
  };
  // 3725 is 3600 + 2 × 60 + 5, hence 01:02:05. Hours do not wrap at a day: 90061 s is 25 h, 1 min
  // and 1 s.
  for (Case c : {Case{0, "00:00:00"}, Case{59, "00:00:59"}, Case{3600, "01:00:00"},
                 Case{3725, "01:02:05"}, Case{90061, "25:01:01"}})
    EXPECT_EQ(PopUpFastForwardBonus::ClockText(c.seconds), c.text);
}

TEST_F(HudTest, FastForwardPlaysTheSkippedTimeThenPaysOnce) {
  hud->GiveFastForwardBonus(HugeNumber(36000.0), 3600, "cash", 3);
  // A frame of no length shows the popup at the very start of its timeline, with the counter still
  // at zero.
  Frame(0);
  EXPECT_TRUE(Shown(kFF));
  EXPECT_FALSE(Shown(FF("CollectButton")));
  EXPECT_EQ(TextAt(FF("TimeCounter")), "00:00:00");

  Run(1.5);
  EXPECT_NEAR(world.Time().timeScale, 20, 0.5);
  EXPECT_EQ(TextAt(FF("TimeCounter")), TextAt(FF("TimeCounterGlow")));
  // Half of the 3600 s and half of the 36000 gain after 1.5 s: the counter takes 3 s and is not
  // sped up by the time scale of about 20.
  EXPECT_EQ(TextAt(FF("TimeCounter")), "00:30:00");
  EXPECT_EQ(TextAt(FF("MessageRoot/Message")), "18k");
  Tap(FF("CollectButton"));  // not shown yet: nothing to press
  EXPECT_TRUE(economy.calls.empty());

  Run(1.55);  // the counter has ended: burst and bounce
  EXPECT_EQ(TextAt(FF("MessageRoot/Message")), "36k");
  EXPECT_EQ(TextAt(FF("TimeCounter")), "01:00:00");
  EXPECT_TRUE(Shown(FF("Picture")));
  EXPECT_NE(world.FindPath("HUD/FXFront/PopMoneyBigFX"), nullptr);
  EXPECT_NEAR(world.Time().timeScale, 20, 1e-3);  // held for 2 s after the rise

  Run(0.5);  // bounce done (0.15 + 0.25), the button grows in
  EXPECT_TRUE(Shown(FF("CollectButton")));
  // The button is still growing when it first shows, so it gets a little longer before the press.
  Run(0.2);
  ASSERT_TRUE(Tap(FF("CollectButton")));
  // A second press must not pay again; the list below would then hold two entries.
  Tap(FF("CollectButton"));
  EXPECT_EQ(economy.calls, std::vector<std::string>{"AddFastForwardGain 36k"});
  EXPECT_EQ(EventNames(), std::vector<std::string>{"FastForward"});
  EXPECT_FALSE(Shown(kFF));
  // The money rain starts shortly after the popup has closed, not in the same frame.
  Run(0.15);
  EXPECT_NE(world.FindPath("HUD/FXBack/MoneyRainFX"), nullptr);

  Run(1.0);  // the time scale came back down to 1 over 0.5 s
  EXPECT_DOUBLE_EQ(world.Time().timeScale, 1.0);
  EXPECT_FALSE(Shown(FF("FadeBackground")));
}

TEST_F(HudTest, FastForwardBackKeyCollectsOnlyOnceTheButtonIsShown) {
  hud->GiveFastForwardBonus(HugeNumber(100.0), 60, "cash", 3);
  // At 1 s the counter is still running and the button hidden, so the back key must neither close
  // the popup nor pay.
  Run(1.0);
  world.GetInput().FeedBack();
  Frame();
  EXPECT_TRUE(Shown(kFF));
  EXPECT_TRUE(economy.calls.empty());
  // About 4 s in all, past the 3 s counter and the 0.4 s bounce. The back key now does what the
  // button does.
  Run(3.0);
  world.GetInput().FeedBack();
  Frame();
  EXPECT_FALSE(Shown(kFF));
  EXPECT_EQ(economy.calls, std::vector<std::string>{"AddFastForwardGain 100"});
}

// ---- welcome back ----

constexpr const char* kWB = "HUD/PopUpRoot/PopUpWelcomeBack";
std::string WB(const std::string& child) {
  return std::string(kWB) + "/" + child;
}

class WelcomeBackTest : public HudTest {
 protected:
  // The away time is set before the popup opens, and the wait is needed because the close button
  // comes late. Calling it again while the popup is open shows it afresh.
  void ShowGain(double gain = 23760) {
    economy.awaySeconds = 600;
    hud->ShowWelcomeBack(HugeNumber(gain), "cash", 3);
    Frame();
    WaitForCloseButton();
  }
};

TEST_F(WelcomeBackTest, ShowsTheGainAwayTimeAndCaptions) {
  economy.settings.MultiplierValue = 3;
  economy.awaySeconds = 2 * 3600 + 5 * 60;
  hud->ShowWelcomeBack(HugeNumber(23760.0), "cash", 3);
  Frame();
  EXPECT_EQ(TextAt(WB("AwayText")), "During your absence you won :");
  // The amount is cut, not rounded: 23.76k would round to 23.8k.
  EXPECT_EQ(TextAt(WB("Amount")), "23.7k");
  // Hours and minutes: 2 × 3600 + 5 × 60 seconds give 02:05.
  EXPECT_EQ(TextAt(WB("AwayTime")), "02:05");
  EXPECT_EQ(TextAt(WB("VideoCollectButton/Label")), "Get x3");
  EXPECT_EQ(TextAt(WB("HCCollectButton/Label")), "Get x3");
  EXPECT_EQ(TextAt(WB("HCCollectButton/Price")), "25");
  EXPECT_EQ(TextAt(WB("TimeSection/MoreTime")),
            "You have been away for: 02:05\nmaximum away gain: 2h");
  EXPECT_EQ(TextAt(WB("TimeSection/OpenHours")), "Open for\n2 hours");
  EXPECT_EQ(TextAt(WB("TimeSection/NextOpenHours")), "Open for\n4 hours");
  EXPECT_EQ(TextAt(WB("TimeSection/BuyTimeButton/Label")), "200");
}

TEST_F(WelcomeBackTest, OpenHoursAreRoundedHalfToEven) {
  struct Case {
    float hours;
    const char* shown;
  };
  // The two halves tell the rule apart: 2.5 goes down to 2 and 3.5 up to 4, where rounding halves
  // up would give 3 for the first.
  for (Case c : {Case{2.5f, "Open for\n2 hours"}, Case{3.5f, "Open for\n4 hours"},
                 Case{2.4f, "Open for\n2 hours"}, Case{6, "Open for\n6 hours"}}) {
    economy.openHours = c.hours;
    ShowGain();
    EXPECT_EQ(TextAt(WB("TimeSection/OpenHours")), c.shown) << c.hours;
  }
}

TEST_F(WelcomeBackTest, TheTimeSectionNeedsALevelAboveTheThreshold) {
  struct Case {
    int level;
    bool shown;
  };
  // The threshold is 5 and has to be passed: level 5 still hides the section, level 6 shows it.
  for (Case c : {Case{4, false}, Case{5, false}, Case{6, true}}) {
    economy.level = c.level;
    ShowGain();
    EXPECT_EQ(Shown(WB("TimeSection")), c.shown) << c.level;
  }
}

TEST_F(WelcomeBackTest, EachCollectPaysItsMultiplierAndReportsItsSource) {
  struct Case {
    const char* button;
    bool video;
    double paid;
    const char* event;
    int64_t multiplier;
    int64_t diamondsLeft;
  };
  // From a gain of 1000, closing pays it once, while the video and the diamonds pay 3 × 1000. Only
  // the diamond button costs anything, 25 of the 100.
  const Case cases[] = {
      {"CloseButton", false, 1000, "WelcomBackBonus > Simple", 1, 100},
      {"VideoCollectButton", true, 3000, "WelcomBackBonus > Ads", 3, 100},
      {"HCCollectButton", false, 3000, "WelcomBackBonus > HC", 3, 75},
  };
  for (const Case& c : cases) {
    // The rounds share one fixture, so gains, diamonds and events are reset for each.
    economy.cashGains.clear();
    economy.diamonds = 100;
    social->appEvents.clear();
    ShowGain(1000);
    ASSERT_TRUE(Tap(WB(c.button))) << c.button;
    // The video's result arrives with the next frame; the other two buttons pay during the tap.
    if (c.video) Frame();
    EXPECT_EQ(economy.cashGains, std::vector<HugeNumber>{HugeNumber(c.paid)}) << c.button;
    ASSERT_FALSE(social->appEvents.empty());
    const auto& e = social->appEvents.back();
    EXPECT_EQ(e.name, c.event);
    EXPECT_EQ(e.parameters, (platform::EventParameters{{"Multiplier", c.multiplier}}));
    EXPECT_EQ(economy.diamonds, c.diamondsLeft);
    EXPECT_FALSE(Shown(kWB));
  }
}

TEST_F(WelcomeBackTest, TheChainPrefersDailyRewardThenNotificationsThenRating) {
  struct Case {
    bool daily, notifications, rating;
    std::vector<std::string> asked;
    bool interstitial;
  };
  // Each request is made only if the one before it opened nothing, so the first true ends the
  // list. The interstitial is tried only when all three decline.
  const Case cases[] = {
      {true, true, true, {"TryOpenDailyRewardBonus"}, false},
      {false, true, true, {"TryOpenDailyRewardBonus", "TryAskPushNotifications"}, false},
      {false,
       false,
       true,
       {"TryOpenDailyRewardBonus", "TryAskPushNotifications", "TryShowingRating"},
       false},
      {false,
       false,
       false,
       {"TryOpenDailyRewardBonus", "TryAskPushNotifications", "TryShowingRating"},
       true},
  };
  for (const Case& c : cases) {
    economy.dailyOpens = c.daily;
    economy.notificationsOpen = c.notifications;
    economy.ratingOpens = c.rating;
    ShowGain();
    // Cleared after the popup is up, so that only calls caused by the close button are compared.
    economy.calls.clear();
    log.Clear();
    ASSERT_TRUE(Tap(WB("CloseButton")));
    // The first call is the payment of the gain, which comes before the chain, so it is skipped
    // here.
    std::vector<std::string> asked(economy.calls.begin() + 1, economy.calls.end());
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(Logged("IS tried to launch, Placement : WelcomeBackPopUp"), c.interstitial);
    EXPECT_EQ(hud->PopUpWelcomeBack->DailyBonusPopUpWillOpen(), c.daily);
  }
}

TEST_F(WelcomeBackTest, NothingFollowsDuringATutorial) {
  economy.tutorial = true;
  ShowGain();
  economy.calls.clear();
  ASSERT_TRUE(Tap(WB("CloseButton")));
  // The gain is still paid; only the requests after it are left out.
  EXPECT_EQ(economy.calls, std::vector<std::string>{"GainCurrency 23.7k"});
}

// Registers itself as the cloud port for its lifetime. The destructor takes it out again, so no
// pointer to this local object outlives the test.
struct RecordingCloud : CloudSyncPort {
  RecordingCloud() { CloudSyncPort::SetInstance(this); }
  ~RecordingCloud() override { CloudSyncPort::Clear(this); }
  void RequestSave() override { ++requests; }
  int requests = 0;
};

TEST_F(WelcomeBackTest, BuyingTimeExtendsTheAwayCapForDiamonds) {
  RecordingCloud cloud;
  // Above the threshold of 5, as the buy button sits in the time section.
  economy.level = 10;
  economy.diamonds = 250;
  ShowGain();
  ASSERT_TRUE(Tap(WB("TimeSection/BuyTimeButton")));
  EXPECT_FLOAT_EQ(economy.openHours, 4);
  // 250 less the price of 200.
  EXPECT_EQ(economy.diamonds, 50);
  EXPECT_EQ(economy.calls, (std::vector<std::string>{"SpendHardCurrency 200 OpenHours",
                                                     "CelebrateAwayTimeExtended"}));
  // The purchase asks for a cloud save once.
  EXPECT_EQ(cloud.requests, 1);
  // The captions catch up with the new cap after a frame: 4 hours are now open and the next step
  // costs 300.
  Frame();
  EXPECT_EQ(TextAt(WB("TimeSection/OpenHours")), "Open for\n4 hours");
  EXPECT_EQ(TextAt(WB("TimeSection/BuyTimeButton/Label")), "300");
  // 50 diamonds do not buy the next 300.
  ASSERT_TRUE(Tap(WB("TimeSection/BuyTimeButton")));
  EXPECT_FLOAT_EQ(economy.openHours, 4);
  EXPECT_TRUE(Shown(kWB));
}

// ---- friendly bonus ----

constexpr const char* kFB = "HUD/PopUpRoot/PopUpFriendlyBonus";
std::string FB(const std::string& child) {
  return std::string(kFB) + "/" + child;
}

// Its counter stands in for the grant: the request's action only adds one, so a test can tell
// whether, when and how often it ran.
class FriendlyTest : public HudTest {
 protected:
  // Without an amount the bonus carries no cash. The {0} in the description is where the amount is
  // written.
  void Offer(std::optional<HugeNumber> amount, bool confirmation) {
    FriendlyBonusRequest r;
    r.amount = amount;
    r.title = "Cash Bonus!";
    r.image = "cash_bonus";
    r.description = "Collect {0} now!";
    r.iconCurrency = "cash";
    r.trackingID = "CashBonus";
    r.confirmationStep = confirmation;
    r.buttonText = "Collect";
    r.actionAfterPopUp = [this] { ++actions; };
    hud->ShowFriendlyBonus(r);
    Frame();
  }
  int actions = 0;
};

TEST_F(FriendlyTest, ShowsTheAmountAsPaidInItsMessageWhateverThePrestige) {
  economy.prestige = 2;  // already inside the amount: not applied again
  Offer(HugeNumber(1500.0), true);
  EXPECT_EQ(TextAt(FB("PopUp/Title")), "Cash Bonus!");
  // With prestige 2 applied again this would read 3k.
  EXPECT_EQ(TextAt(FB("PopUp/Message")), "Collect 1.5k now!");
  EXPECT_TRUE(Shown(FB("PopUp/BonusRoot")));
  EXPECT_EQ(TextAt(FB("PopUp/BonusRoot/Reward")), "1.5k");
  EXPECT_EQ(TextAt(FB("PopUp/CollectButton/Label")), "Collect");
  // Without the diamond option the popup is declined with No thanks, and there is no close button.
  EXPECT_TRUE(Shown(FB("PopUp/NoThanksButton")));
  EXPECT_FALSE(Shown(FB("PopUp/HCCollectButton")));
  EXPECT_FALSE(Shown(FB("PopUp/CloseButton")));
  EXPECT_FALSE(Shown(FB("PopUp/NoInternetLock")));
}

TEST_F(FriendlyTest, ABonusWithoutCashHidesTheRewardLine) {
  Offer(std::nullopt, false);
  EXPECT_FALSE(Shown(FB("PopUp/BonusRoot")));
}

TEST_F(FriendlyTest, NoThanksGrantsNothing) {
  Offer(HugeNumber(1500.0), true);
  ASSERT_TRUE(Tap(FB("PopUp/NoThanksButton")));
  EXPECT_FALSE(Shown(kFB));
  // Declining neither runs the action nor starts a video.
  EXPECT_EQ(actions, 0);
  EXPECT_TRUE(video->shownPlacements.empty());
}

TEST_F(FriendlyTest, AWatchedVideoRunsTheActionAfterTheConfirmation) {
  Offer(HugeNumber(1500.0), true);
  ASSERT_TRUE(Tap(FB("PopUp/CollectButton")));
  Frame();
  EXPECT_EQ(video->shownPlacements.size(), 1u);
  EXPECT_FALSE(Shown(FB("PopUp")));
  EXPECT_TRUE(Shown(FB("Confirmation")));
  EXPECT_EQ(TextAt(FB("Confirmation/Title")), "You Get");
  EXPECT_EQ(TextAt(FB("Confirmation/Message")), "1.5k");
  // The video has been watched, but the action waits until the confirmation is closed.
  EXPECT_EQ(actions, 0);
  ASSERT_TRUE(Tap(FB("Confirmation/CloseButton")));
  EXPECT_EQ(actions, 1);
  EXPECT_FALSE(Shown(kFB));
  // Closing goes on to the rating request and launches no interstitial for this placement.
  EXPECT_EQ(economy.calls.back(), "TryShowingRating");
  EXPECT_FALSE(Logged("IS tried to launch, Placement : CashBonus"));
}

TEST_F(FriendlyTest, ShownSeveralTimesItActsOncePerPress) {
  // Two offers and one press each round: the count must be 1, 2, 3. An action armed by both offers
  // would make it 2 after the first round.
  for (int round = 1; round <= 3; ++round) {
    Offer(HugeNumber(100.0), false);
    Offer(HugeNumber(100.0), false);  // shown again while open: still one action armed
    ASSERT_TRUE(Tap(FB("PopUp/CollectButton")));
    Frame();
    EXPECT_EQ(actions, round);
    EXPECT_FALSE(Shown(kFB));
  }
}

TEST_F(FriendlyTest, DiamondsCollectWhenTheGameOffersThem) {
  economy.settings.UseHCInPopUpBonus = true;
  Offer(HugeNumber(100.0), false);
  // With diamonds offered, the close button takes the place of No thanks.
  EXPECT_TRUE(Shown(FB("PopUp/CloseButton")));
  EXPECT_FALSE(Shown(FB("PopUp/NoThanksButton")));
  EXPECT_EQ(TextAt(FB("PopUp/HCCollectButton/Price")), "5");
  ASSERT_TRUE(Tap(FB("PopUp/HCCollectButton")));
  // Paying with diamonds runs the action during the tap, with no video frame to wait for.
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(economy.diamonds, 95);
  EXPECT_EQ(economy.calls.front(), "SpendHardCurrency 5 CashBonus");
}

TEST_F(FriendlyTest, TooFewDiamondsOpenTheDiamondShopInstead) {
  economy.settings.UseHCInPopUpBonus = true;
  // One short of the price of 5.
  economy.diamonds = 4;
  Offer(HugeNumber(100.0), false);
  ASSERT_TRUE(Tap(FB("PopUp/HCCollectButton")));
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(economy.diamonds, 4);
  EXPECT_TRUE(Shown("HUD/PopUpRoot/PopUpMoreHardCurrency"));
  // The bonus popup stays open under the shop, so the offer is not lost.
  EXPECT_TRUE(Shown(FB("PopUp")));
}

TEST_F(FriendlyTest, OfflineTheLockAndStatusShow) {
  // The connection drops before the offer, so the lock is there from the popup's first frame.
  reachSlot->SetOnline(false);
  Offer(HugeNumber(100.0), false);
  EXPECT_TRUE(Shown(FB("PopUp/NoInternetLock")));
  EXPECT_EQ(TextAt(FB("PopUp/VideoStatus")), "Internet required.");
}

}  // namespace

namespace {

TEST_F(HudTest, AFastForwardShownOverARunningOneRestartsFromNormalSpeed) {
  hud->GiveFastForwardBonus(HugeNumber(100.0), 60, "cash", 3);
  // Long enough for the first popup to bring the time scale up to nearly 20.
  Run(1.6);
  ASSERT_GT(world.Time().timeScale, 19);
  hud->GiveFastForwardBonus(HugeNumber(200.0), 120, "cash", 3);
  // Checked without a frame in between: the second call itself resets the scale. Otherwise the new
  // run could take 20 for the normal speed and return to it.
  EXPECT_DOUBLE_EQ(world.Time().timeScale, 1.0);
  // Enough for the whole second timeline, after which the scale is back at 1 although the popup is
  // still open.
  Run(5.0);
  EXPECT_DOUBLE_EQ(world.Time().timeScale, 1.0);
  ASSERT_TRUE(Tap("HUD/PopUpRoot/PopUpFastForwardBonus/CollectButton"));
  // Only the second gain is paid; the replaced popup's 100 is not.
  EXPECT_EQ(economy.calls, std::vector<std::string>{"AddFastForwardGain 200"});
}

}  // namespace
