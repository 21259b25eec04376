// The analytics funnel: short names, the panel parameter, channel bits, start-up and resume,
// and SDK failures that must never reach the caller.
#include "services/tracking_manager.h"

#include "platform/analytics.h"
#include "platform/attribution.h"
#include "platform/engine/log.h"
#include "platform/social.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using platform::RecordingAnalytics;
using platform::RecordingAttribution;
using platform::ScopedService;
using platform::ScriptedSocial;

// Sends events through TrackingManager and looks at what recording versions of the analytics,
// social and attribution SDKs received. LogAppEvent is static: the social SDK gets the event once
// it is initialised, while analytics also needs a living manager, which is why most tests hold one
// as a local. ScopedService puts the test SDKs in place, and the throwing variants are laid over
// them in the failure tests. The panel source, the SDK slots and the current manager are shared by
// the whole process, so the tests clear or scope them.
TEST(TrackingManagerTrim16, ShortensNamesForTheAnalyticsService) {
  struct Case {
    std::string_view name;
    std::string_view expected;
  };
  // Short names pass through whole. For "prefix-a_very_long_last_piece_name" the last piece has 27
  // characters, and dropping the first 11 leaves "_last_piece_name". The "tail" case tells the two
  // rules apart: cutting the piece alone would give just "tail", while cutting the whole name
  // keeps 12 dashes before it.
  const Case cases[] = {
      {"level_achieved", "level_achieved"},              // 14 characters: unchanged
      {"sixteen_chars_ok", "sixteen_chars_ok"},          // exactly 16
      {"promo_popup_shop_clicked", "pup_shop_clicked"},  // no "-": last 16 characters
      {"daily_reward_collected", "reward_collected"},
      {"WelcomBackBonus > Simple", "ckBonus > Simple"},            // 24, no "-"
      {"shop-opened-from-menu-x", "x"},                            // last piece
      {"prefix-a_very_long_last_piece_name", "_last_piece_name"},  // last piece cut to 16
      {"first-piece-last--", "last"},                              // empty pieces dropped
      {"----------------------tail", "------------tail"},          // one piece: whole name
      {"-only_one_piece_longer_than_16", "e_longer_than_16"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TrackingManager::trim16(c.name), c.expected) << c.name;
}

// The name has 20 characters, so the first four, three dashes and the "a", are dropped.
TEST(TrackingManagerTrim16, OnePieceUsesTheWholeNameIncludingItsDashes) {
  // A single non-empty piece keeps the last 16 characters of the name itself.
  EXPECT_EQ(TrackingManager::trim16("---abcdefghijklmnopq"), "bcdefghijklmnopq");
}

// The slots own the SDK objects and the raw pointers below look into them, so the slots must be
// declared first. When a test lays another service over a slot, these pointers still lead to the
// fixture's object.
class TrackingManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    social->initialized = true;
    // The lambda reads the panel field at each call, so a test can change the panel between two
    // events. It captures the fixture, so TearDown() has to remove it before the fixture is gone.
    TrackingManager::SetPanelSource([this] { return panel; });
  }
  void TearDown() override { TrackingManager::SetPanelSource(nullptr); }

  ScopedService<platform::AnalyticsSdk> analyticsSlot{std::make_shared<RecordingAnalytics>()};
  ScopedService<platform::SocialSdk> socialSlot{std::make_shared<ScriptedSocial>()};
  ScopedService<platform::AttributionSdk> attributionSlot{std::make_shared<RecordingAttribution>()};
  RecordingAnalytics* analytics = static_cast<RecordingAnalytics*>(&*analyticsSlot);
  ScriptedSocial* social = static_cast<ScriptedSocial*>(&*socialSlot);
  RecordingAttribution* attribution = static_cast<RecordingAttribution*>(&*attributionSlot);
  // An empty optional stands for having no panel to report, which differs from the text "NotSet".
  std::optional<std::string> panel = "NotSet";
};

TEST_F(TrackingManagerTest, SocialGetsTheFullEventAndAnalyticsTheShortName) {
  // Not used by name, but its lifetime matters: without a living manager the analytics service
  // would hear nothing.
  TrackingManager tracking;
  TrackingManager::LogAppEvent("daily_reward_collected", std::nullopt, {{"reward", "3"}},
                               TrackingChannel::Default);
  TrackingManager::LogAppEvent("hc_received", 25.0f, {{"source", "Lottery"}},
                               TrackingChannel::Default);

  ASSERT_EQ(social->appEvents.size(), 2u);
  EXPECT_EQ(social->appEvents[0].name, "daily_reward_collected");
  EXPECT_EQ(social->appEvents[0].valueToSum, std::nullopt);
  // The panel is added to the caller's own parameters.
  EXPECT_EQ(social->appEvents[0].parameters,
            (platform::EventParameters{{"reward", "3"}, {"panel", "NotSet"}}));
  EXPECT_EQ(social->appEvents[1].valueToSum, 25.0f);
  EXPECT_EQ(analytics->events, (std::vector<RecordingAnalytics::Event>{
                                   {"reward_collected", std::nullopt}, {"hc_received", 25.0f}}));
}

TEST_F(TrackingManagerTest, PanelOverwritesTheCallersAndIsAbsentWithoutASave) {
  TrackingManager tracking;
  panel = "B";
  // The caller's "panel" entry is there to be overwritten: the event must carry "B" and no trace
  // of "caller".
  TrackingManager::LogAppEvent("JoinPanel", std::nullopt, {{"panel", "caller"}},
                               TrackingChannel::Default);
  panel = std::nullopt;  // no manager or no save
  TrackingManager::LogAppEvent("RefreshPanel", std::nullopt, {}, TrackingChannel::Default);
  ASSERT_EQ(social->appEvents.size(), 2u);
  EXPECT_EQ(social->appEvents[0].parameters, (platform::EventParameters{{"panel", "B"}}));
  // Without a panel the key is left out altogether, not sent with an empty value.
  EXPECT_TRUE(social->appEvents[1].parameters.empty());
}

TEST_F(TrackingManagerTest, OnlyTheFacebookBitSendsAnything) {
  TrackingManager tracking;
  struct Case {
    TrackingChannel channel;
    bool sent;
  };
  // Default counts as sent because it contains the Facebook bit. Adding another bit to Facebook
  // does not stop the event, and the other bits alone send nothing to either service.
  const Case cases[] = {
      {TrackingChannel::Default, true},
      {TrackingChannel::Facebook, true},
      {TrackingChannel::Facebook | TrackingChannel::Attribution, true},
      {TrackingChannel::SecondaryAnalytics, false},
      {TrackingChannel::Attribution, false},
      {TrackingChannel::SecondaryAnalytics | TrackingChannel::Attribution, false},
      {TrackingChannel::None, false},
  };
  for (const Case& c : cases) {
    // The recorders collect across calls, so they are emptied to make each count belong to one
    // case.
    social->appEvents.clear();
    analytics->events.clear();
    TrackingManager::LogAppEvent("BonusClicked", std::nullopt, {}, c.channel);
    EXPECT_EQ(social->appEvents.size(), c.sent ? 1u : 0u) << static_cast<int>(c.channel);
    EXPECT_EQ(analytics->events.size(), c.sent ? 1u : 0u) << static_cast<int>(c.channel);
  }
}

TEST_F(TrackingManagerTest, BeforeTheSocialSdkIsReadyOnlyAnalyticsHearsTheEvent) {
  TrackingManager tracking;
  // Undoes what SetUp() set, so that the social SDK is skipped while the manager is alive.
  social->initialized = false;
  TrackingManager::LogAppEvent("ObjectCompleted", 4.0f, {}, TrackingChannel::Default);
  EXPECT_TRUE(social->appEvents.empty());
  EXPECT_EQ(analytics->events, (std::vector<RecordingAnalytics::Event>{{"ObjectCompleted", 4.0f}}));
}

TEST_F(TrackingManagerTest, WithoutAManagerOnlyTheSocialNetworkHearsTheEvent) {
  // Guards the premise: a manager left over from elsewhere would make analytics receive the event.
  ASSERT_EQ(TrackingManager::Instance(), nullptr);
  TrackingManager::LogAppEvent("FastForward", std::nullopt, {}, TrackingChannel::Default);
  EXPECT_EQ(social->appEvents.size(), 1u);
  EXPECT_TRUE(analytics->events.empty());
}

TEST_F(TrackingManagerTest, TheEconomysPortReachesTheManagerWhileItLives) {
  {
    // The inner scope ends the manager's life before the checks below. While it lives it serves as
    // the TrackingPort; afterwards the port is empty and Log() does nothing, so the count stays at
    // one.
    TrackingManager tracking;
    TrackingPort::Log("prestige_used", std::nullopt, {{"max_scene", int64_t{3}}});
    ASSERT_EQ(social->appEvents.size(), 1u);
    EXPECT_EQ(social->appEvents[0].name, "prestige_used");
    EXPECT_EQ(social->appEvents[0].parameters.at("max_scene"), platform::EventValue(int64_t{3}));
  }
  EXPECT_EQ(TrackingPort::Instance(), nullptr);
  TrackingPort::Log("prestige_used");
  EXPECT_EQ(social->appEvents.size(), 1u);
}

// Both overloads throw, so the failure happens whether or not the event has a value.
struct ThrowingAnalytics : RecordingAnalytics {
  void LogDesignEvent(std::string_view) override { throw std::runtime_error("analytics down"); }
  void LogDesignEvent(std::string_view, float) override {
    throw std::runtime_error("analytics down");
  }
};

struct ThrowingSocial : ScriptedSocial {
  void LogAppEvent(std::string_view, std::optional<float>,
                   const platform::EventParameters&) override {
    throw std::runtime_error("social down");
  }
};

TEST_F(TrackingManagerTest, AnAnalyticsFailureIsAWarningAndTheCallerGoesOn) {
  ScopedService<platform::AnalyticsSdk> broken(std::make_shared<ThrowingAnalytics>());
  TrackingManager tracking;
  // Captures from here on, so lines logged earlier do not disturb the exact count below.
  engine::LogCapture log;
  EXPECT_NO_THROW(TrackingManager::LogAppEvent("level_achieved", std::nullopt, {{"level", "1"}},
                                               TrackingChannel::Default));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
  EXPECT_EQ(log.Lines()[0].text, "analytics down");
  EXPECT_EQ(social->appEvents.size(), 1u);  // the social network still had it
}

TEST_F(TrackingManagerTest, ASocialFailureIsLoggedAndSwallowed) {
  auto throwing = std::make_shared<ThrowingSocial>();
  // SetUp() marked only the fixture's own social object. Without this line the event would skip
  // the social SDK and nothing would throw.
  throwing->initialized = true;
  ScopedService<platform::SocialSdk> broken(throwing);
  TrackingManager tracking;
  engine::LogCapture log;
  EXPECT_NO_THROW(TrackingManager::LogAppEvent("UnlockScene", std::nullopt, {{"scene", "1"}},
                                               TrackingChannel::Default));
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"social down"});
  // A social failure is logged at the Exception level, while the analytics one above is a Warning.
  EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Exception);
}

TEST_F(TrackingManagerTest, InitializeStartsEveryServiceAndReportsThePanel) {
  // Makes the social SDK's start-up finish later, at Poll(), instead of being done already.
  social->initialized = false;
  TrackingManager tracking;
  int panelReports = 0;
  // The callbacks are set before Initialize(), which calls them while it runs.
  tracking.TrackPanel = [&] { ++panelReports; };
  tracking.AttributionKey = [] { return std::string("KEY0FROM0SETTINGS"); };
  engine::LogCapture log;
  tracking.Initialize();

  EXPECT_EQ(analytics->initializeCount, 1);
  EXPECT_EQ(attribution->connects, 1);
  // The recorder notes only whether the key was empty; the loop at the end checks that the key's
  // text does not reach the log.
  EXPECT_FALSE(attribution->lastKeyWasEmpty);
  EXPECT_EQ(panelReports, 1);
  EXPECT_TRUE(tracking.IsTrackingInitialized());
  // The app-open event waits for the social SDK's own start-up.
  EXPECT_EQ(social->activateCount, 0);
  social->Poll();
  EXPECT_EQ(social->activateCount, 1);
  for (const auto& line : log.Texts()) EXPECT_EQ(line.find("KEY0FROM0SETTINGS"), std::string::npos);
}

TEST_F(TrackingManagerTest, ResumeReconnectsButPauseDoesNot) {
  TrackingManager tracking;
  // The argument is true for a pause and false for a resume. A resume before Initialize() must not
  // connect anything.
  tracking.OnApplicationPause(false);  // not started yet: nothing
  EXPECT_EQ(attribution->connects, 0);
  tracking.Initialize();
  EXPECT_EQ(social->activateCount, 1);  // already initialised: sent at once
  EXPECT_EQ(attribution->connects, 1);
  tracking.OnApplicationPause(true);
  EXPECT_EQ(attribution->connects, 1);
  tracking.OnApplicationPause(false);
  // The start and the one resume after it make two of each; the pause adds none, and analytics is
  // not initialised again.
  EXPECT_EQ(social->activateCount, 2);
  EXPECT_EQ(attribution->connects, 2);
  EXPECT_EQ(analytics->initializeCount, 1);
}

TEST(TrackingManagerConvert, ValuesBecomeTheirTextForms) {
  // Covers text, integer, boolean and floating-point values. Booleans come out with a capital
  // letter, as "True" and "False".
  TrackingParameters p{{"s", "text"}, {"i", int64_t{-12}}, {"b", true}, {"f", false}, {"d", 2.5}};
  EXPECT_EQ(TrackingManager::ConvertToDicoStringString(p),
            (std::map<std::string, std::string>{
                {"s", "text"}, {"i", "-12"}, {"b", "True"}, {"f", "False"}, {"d", "2.5"}}));
}

}  // namespace
