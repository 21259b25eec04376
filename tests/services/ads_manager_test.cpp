// Rewarded videos through the ads manager: only a watched video pays, failures explain
// themselves and answer after the message, the in-ad flag outlives the video by one second,
// and interstitial requests only log and answer.
#include "services/ads_manager.h"

#include "economy/idle_hud.h"
#include "platform/clock.h"
#include "platform/debug_console.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/reachability.h"
#include "platform/social.h"

#include <gtest/gtest.h>

namespace {

using platform::ScopedService;
using platform::VideoResult;

// The HUD as the ads manager sees it: records the message boxes and lets the test dismiss them.
struct RecordingHud : IdleHud {
  // Holds the arguments of one ShowMessage call except the picture. The callback is kept so that a
  // test chooses the moment of dismissal.
  struct Box {
    std::string title, description, accept, decline;
    std::function<void(bool)> callback;
  };
  // Installs this object as the current HUD, which is how messages from the ads manager reach it
  // without being handed a pointer.
  RecordingHud() { IdleHud::SetInstance(this); }
  // Withdraws the instance before the object goes away, so no later test is left with a dangling
  // HUD.
  ~RecordingHud() override { IdleHud::Clear(this); }
  void ShowMessage(const std::string& title, const std::string& description,
                   const std::string& accept, const std::string& decline, const Picture&,
                   std::function<void(bool)> callback) override {
    // Only stores the callback. Until a test calls it, the player counts as not having dismissed
    // the message.
    boxes.push_back({title, description, accept, decline, std::move(callback)});
  }
  std::vector<Box> boxes;
};

// Member order matters: the service slots and the HUD are declared before the world, so they exist
// when the component is created and outlive it when members are destroyed in reverse order.
class AdsManagerTest : public ::testing::Test {
 protected:
  AdsManagerTest() {
    // Set before the component is created, so the social service already counts as initialized
    // when the manager starts and reports events.
    social->initialized = true;
    ads = world.CreateObject("Ads")->AddComponent<AdsManager>();
  }
  // Results of scripted videos and the in-ad timer advance only through this call; without it
  // nothing asynchronous happens.
  void Frame(double seconds = 1.0 / 60) { world.Tick(seconds); }
  std::vector<std::string> EventNames() const {
    std::vector<std::string> names;
    for (auto& e : social->appEvents) names.push_back(e.name);
    return names;
  }

  ScopedService<platform::RewardedVideo> videoSlot{
      std::make_shared<platform::ScriptedRewardedVideo>()};
  ScopedService<platform::SocialSdk> socialSlot{std::make_shared<platform::ScriptedSocial>()};
  ScopedService<platform::Reachability> reachSlot{std::make_shared<platform::Reachability>()};
  ScopedService<platform::DebugConsole> consoleSlot{std::make_shared<platform::DebugConsole>()};
  // The cast is valid because videoSlot has just been filled with a ScriptedRewardedVideo. This
  // member must stay below the slot it reads from.
  platform::ScriptedRewardedVideo* video =
      static_cast<platform::ScriptedRewardedVideo*>(&*videoSlot);
  platform::ScriptedSocial* social = static_cast<platform::ScriptedSocial*>(&*socialSlot);
  RecordingHud hud;
  engine::World world;
  // Owned by the world through its object, so the pointer must not be used after that object is
  // destroyed.
  AdsManager* ads = nullptr;
};

// Covers the three combinations in which the video or the connection is missing. No frame is run,
// so the answer must come from inside ShowRewarded.
TEST_F(AdsManagerTest, NoVideoOrNoInternetAnswersFalseBeforeReturning) {
  struct Case {
    bool ready;
    bool online;
  };
  for (Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
    video->SetReady(c.ready);
    reachSlot->SetOnline(c.online);
    std::vector<bool> answers;
    // Collecting answers in a vector checks both the value and that the callback ran exactly once.
    ads->ShowRewarded("CashBonus", [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, std::vector<bool>{false}) << c.ready << c.online;
    EXPECT_FALSE(ads->IsInAd());
  }
  // A refused request neither reaches the video service nor reports an event.
  EXPECT_TRUE(video->shownPlacements.empty());
  EXPECT_TRUE(social->appEvents.empty());
}

TEST_F(AdsManagerTest, AWatchedVideoPaysOnceItsResultArrives) {
  std::vector<bool> answers;
  ads->ShowRewarded("LvlUp", [&](bool ok) { answers.push_back(ok); });
  EXPECT_TRUE(answers.empty());  // the service answers later, never inside Show
  EXPECT_TRUE(ads->IsInAd());
  // The video service receives its own fixed placement name. The caller's "LvlUp" shows up only as
  // the id of the reported event.
  EXPECT_EQ(video->shownPlacements, std::vector<std::string>{"rewardedVideo"});
  // No result was queued, so the scripted service delivers a completed video on this frame.
  Frame();
  EXPECT_EQ(answers, std::vector<bool>{true});
  ASSERT_EQ(EventNames(), std::vector<std::string>{"RVWatched"});
  EXPECT_EQ(social->appEvents[0].parameters, (platform::EventParameters{{"id", "LvlUp"}}));
  EXPECT_TRUE(hud.boxes.empty());
}

TEST_F(AdsManagerTest, SkippedOrFailedVideosExplainAndAnswerFalseWhenDismissed) {
  struct Case {
    VideoResult result;
    std::string message;
  };
  const Case cases[] = {
      {VideoResult::Skipped, "You must watch the video until the end to claim your bonus."},
      {VideoResult::Failed, "Video failed."},
  };
  for (const Case& c : cases) {
    // Both rows share one fixture, so boxes and events of the previous row must go before counts
    // and index 0 mean anything. The first row's in-ad second is still running when the second
    // video starts.
    hud.boxes.clear();
    social->appEvents.clear();
    video->QueueResult(c.result);
    std::vector<bool> answers;
    ads->ShowRewarded("CashBonus", [&](bool ok) { answers.push_back(ok); });
    Frame();
    ASSERT_EQ(hud.boxes.size(), 1u);
    EXPECT_EQ(hud.boxes[0].title, "");
    EXPECT_EQ(hud.boxes[0].description, c.message);
    EXPECT_EQ(hud.boxes[0].accept, "Ok");
    EXPECT_EQ(hud.boxes[0].decline, "");
    EXPECT_TRUE(answers.empty()) << "answered before the player dismissed the message";
    EXPECT_EQ(EventNames(), std::vector<std::string>{"RVFailed"});
    EXPECT_EQ(social->appEvents[0].parameters, (platform::EventParameters{{"id", "CashBonus"}}));
    // Accepting the message does not earn the bonus: the answer is false even though the box
    // reports true.
    hud.boxes[0].callback(true);
    EXPECT_EQ(answers, std::vector<bool>{false});
  }
}

// With no message box to wait for, the answer arrives in the same frame as the result.
TEST_F(AdsManagerTest, WithoutAHudAFailedVideoStillAnswersFalse) {
  IdleHud::Clear(&hud);
  video->QueueResult(VideoResult::Failed);
  std::vector<bool> answers;
  ads->ShowRewarded("CashBonus", [&](bool ok) { answers.push_back(ok); });
  Frame();
  EXPECT_EQ(answers, std::vector<bool>{false});
}

// An empty placement is reported as "unknown", and a null callback must not stop the event from
// being sent.
TEST_F(AdsManagerTest, AWatchedVideoWithoutCallbackOrPlacementStillReports) {
  ads->ShowRewarded("", nullptr);
  Frame();
  ASSERT_EQ(EventNames(), std::vector<std::string>{"RVWatched"});
  EXPECT_EQ(social->appEvents[0].parameters, (platform::EventParameters{{"id", "unknown"}}));
}

TEST_F(AdsManagerTest, InAdStaysTrueForOneRealSecondAfterTheResult) {
  // Freezes game time, so the flag can only clear if it is timed in real seconds.
  world.SetTimeScale(0);  // real time, whatever the game's speed
  ads->ShowRewarded("CashBonus", nullptr);
  // This frame's own time counts toward the second: 0.1 + 0.8 = 0.9 keeps the flag up, and a
  // further 0.25 makes 1.15 and clears it.
  Frame(0.1);  // result delivered
  EXPECT_TRUE(ads->IsInAd());
  Frame(0.8);
  EXPECT_TRUE(ads->IsInAd());
  EXPECT_TRUE(AdsPort::AdOnScreen());
  Frame(0.25);
  EXPECT_FALSE(ads->IsInAd());
  EXPECT_FALSE(AdsPort::AdOnScreen());
}

// The first second would be over after 0.1 + 0.8 + 0.3 = 1.2, yet the flag must hold because the
// second video restarted the wait. That wait reads 0.3 + 0.6 = 0.9 at the next check and 1.1 at
// the last one, where the flag clears.
TEST_F(AdsManagerTest, ANewVideoWithinTheSecondCancelsThePendingClear) {
  ads->ShowRewarded("A", nullptr);
  Frame(0.1);
  Frame(0.8);
  ads->ShowRewarded("B", nullptr);  // the second video's result is due at the next poll
  Frame(0.3);  // past the first video's clear time; the second's second starts in this frame
  EXPECT_TRUE(ads->IsInAd());
  Frame(0.6);
  EXPECT_TRUE(ads->IsInAd());
  Frame(0.2);
  EXPECT_FALSE(ads->IsInAd());
}

// The answer comes without a frame, and the two trailing arguments do not change the outcome: a
// warning, false, and no video shown.
TEST_F(AdsManagerTest, InterstitialsOnlyLogAndAnswerFalse) {
  engine::LogCapture log;
  std::vector<bool> answers;
  ads->ShowInterstitial(
      "UpgradePopup", [&](bool ok) { answers.push_back(ok); }, true, 180.0f);
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"IS tried to launch, Placement : UpgradePopup"});
  EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_TRUE(video->shownPlacements.empty());
}

// The interstitial pacing stamp: at start or resume it is set so that the first interstitial
// may come SecondsBeforeFirstInterstitial after now (30 s, with 60 s between interstitials: the
// stamp lies 30 s back), otherwise to now.
TEST_F(AdsManagerTest, ResettingTheInterstitialCoolDownStampsFromTheStartOrFromNow) {
  auto clock = std::make_shared<platform::FakeClock>(
      base::DateTime(2026, 12, 25, 1, 0, 0, base::DateTimeKind::Utc));
  // The manager already exists when this clock is installed, so the clock has to be looked up at
  // the time of the call. The local pointer is kept to move time forward.
  ScopedService<platform::Clock> clockSlot(clock);
  ads->ResetInterstitialCoolDown(true);
  EXPECT_EQ(ads->LastAdSeen(), base::DateTime(2026, 12, 25, 0, 59, 30, base::DateTimeKind::Utc));
  clock->AdvanceSeconds(90);
  ads->ResetInterstitialCoolDown(false);
  EXPECT_EQ(ads->LastAdSeen(), base::DateTime(2026, 12, 25, 1, 1, 30, base::DateTimeKind::Utc));
}

TEST_F(AdsManagerTest, LoadedAdsAndConsoleCommandsLogTheirLines) {
  // AdLoaded tells the ad kinds apart by comparing the id with these units, so they must be set
  // before it is called.
  ads->_rewardedAdUnit = "rv-unit";
  ads->_interstitialAdUnit = "is-unit";
  ads->_bannerAdUnit = "bn-unit";
  engine::LogCapture log;
  ads->AdLoaded("is-unit");
  ads->AdLoaded("rv-unit");
  // A loaded rewarded ad leaves the request delay at 2.
  EXPECT_FLOAT_EQ(ads->RewardedRequestDelay(), 2);
  auto& console = platform::DebugConsole::Instance();
  EXPECT_TRUE(console.Execute("DumpPlacementIds").ok);
  // The rewarded test answers only after a frame, while TestInterstitial answers at once. The
  // Frame call between them therefore fixes the order of the two "Callback" lines.
  EXPECT_TRUE(console.Execute("TestRewarded").ok);
  Frame();
  EXPECT_TRUE(console.Execute("TestInterstitial").ok);
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                             "Interstitial ad loaded: is-unit",
                             "Rewarded ad loaded: rv-unit",
                             "Banners : bn-unit",
                             "Interstitials : is-unit",
                             "Rewarded : rv-unit",
                             "Callback: True",
                             "IS tried to launch, Placement : star",
                             "Callback: False",
                         }));
  EXPECT_TRUE(console.Execute("TestBanner").ok);
  // Only TestRewarded reports an event, so one entry remains after all the commands, carrying the
  // placement "star".
  ASSERT_EQ(social->appEvents.size(), 1u);
  EXPECT_EQ(social->appEvents[0].parameters.at("id"), platform::EventValue("star"));
}

TEST_F(AdsManagerTest, DestroyingTheManagerWithdrawsItsCommandsAndPort) {
  ads->Owner().Destroy();
  // A frame is run before checking, to let the world finish the destruction. From here on the
  // fixture's ads pointer is stale.
  Frame();
  EXPECT_EQ(AdsManager::Instance(), nullptr);
  EXPECT_EQ(AdsPort::Instance(), nullptr);
  EXPECT_FALSE(platform::DebugConsole::Instance().Has("TestRewarded"));
}

TEST_F(AdsManagerTest, TheAdNetworkWaitsForTheGameToFinishStarting) {
  // Several frames give a premature start the chance to happen before the count is checked.
  for (int i = 0; i < 5; ++i) Frame();
  // No game manager in this world: it never finished starting.
  EXPECT_EQ(video->initializeCount, 0);
  EXPECT_FALSE(ads->IsAdNetworkInitialized());
}

}  // namespace
