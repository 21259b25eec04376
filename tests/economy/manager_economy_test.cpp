// Currencies, experience, multipliers, bonuses, away gains and fast-forwards.
#include "economy_test_support.h"
#include "platform/app_info.h"
#include "platform/reachability.h"

namespace {

class ManagerEconomyTest : public ManagerFixture {};

// Gains with a position pop on the HUD; tests that only need a pop use this one.
const engine::Vector3 kHead{0, 2, 0};

// Odds are weights relative to the other templates, not percentages, so they need not add up to
// 100.
BonusTemplate Bonus(std::string id, float odds, float duration = 0, std::string title = "",
                    std::string description = "") {
  BonusTemplate t;
  t.BonusId = std::move(id);
  t.Odds = odds;
  t.BonusDuration = duration;
  t.PopUpTitle = std::move(title);
  t.popUpDescription = std::move(description);
  return t;
}

TEST_F(ManagerEconomyTest, GainsApplyPrestigeMultiplierAndExperience) {
  Boot();
  manager->Save->PrestigeMultiplier = 1.5f;
  manager->Save->AddMultiplierTime(5);
  // 100 × 1.5 prestige makes 150, which is what counts as experience. The running multiplier then
  // doubles the currency alone, to 300.
  manager->GainCurrency(HugeNumber(100), -1, kHead, 1, false);
  EXPECT_EQ(manager->CurrentSceneBalance(), HugeNumber(300));
  EXPECT_EQ(manager->Save->Xp, HugeNumber(150));
  // Nominal: 150 before the multiplier; actual: 300 after it (read once the bucket is complete).
  RunFor(10.5);
  // The seeded window holds three 10-second buckets.
  EXPECT_TRUE(Near(manager->GetAverageNominalGains(), 150 / 30.0))
      << manager->GetAverageNominalGains();
  // 300 over the 30 seconds of the window reads as 10 a second, twice the nominal 5.
  EXPECT_TRUE(Near(manager->GetAverageActualGains(), 300 / 30.0))
      << manager->GetAverageActualGains();
  ASSERT_EQ(hud.pops.size(), 1u);
  EXPECT_EQ(hud.pops[0].points, HugeNumber(300));
  // The double style belongs to a running multiplier; without one the pop uses PoppingTextSimple,
  // as the next test shows.
  EXPECT_EQ(hud.pops[0].color, "PoppingTextDouble");
  EXPECT_EQ(hud.pops[0].bevel, "PoppingTextDoubleBevel");
}

TEST_F(ManagerEconomyTest, BonusesAreNotNominalGains) {
  Boot();
  struct Case {
    std::optional<engine::Vector3> pos;
    bool isBonus;
    bool nominal;
  } cases[] = {{kHead, false, true}, {kHead, true, false}, {std::nullopt, false, false}};
  // The three gains add up in one manager. Either the bonus flag or a missing position is enough
  // to keep a gain out of the nominal rate, so only the first one counts there.
  for (const Case& c : cases) {
    manager->GainCurrency(HugeNumber(10), -1, c.pos, 1, c.isBonus);
  }
  RunFor(10.5);
  // 10 of 30 were nominal; all 30 are actual. Rates are over the seeded window of 3 buckets.
  EXPECT_TRUE(Near(manager->GetAverageNominalGains(), 10 / 30.0));
  EXPECT_TRUE(Near(manager->GetAverageActualGains(), 30 / 30.0));
  EXPECT_EQ(hud.pops.size(), 2u);  // only gains with a position pop
  EXPECT_EQ(hud.pops[0].color, "PoppingTextSimple");
}

TEST_F(ManagerEconomyTest, TimeAsExperienceIgnoresGains) {
  Create();
  // These fields are set between Create and Start because Start already computes the level-up time
  // and logs it.
  manager->UseTimeAsXP = true;
  manager->MinSecondsToLevelUp = 10;
  manager->MaxSecondsToLevelUp = 30;
  // Times run from 10 s at level 0 to 30 s at level 4, in a straight line: level 2 gives 10 + 20 ×
  // 2 / 4 = 20.
  manager->MaxSecondsToLevelUpThreshold = 4;
  engine::LogCapture capture;
  manager->Start();
  EXPECT_TRUE(capture.Contains("Time To Level Up: 20"));  // level 2 of 4: halfway
  manager->GainCurrency(HugeNumber(1000), -1, kHead, 1, false);
  EXPECT_EQ(manager->Save->Xp, HugeNumber());
  // 450 experience (level 2) over 20 s in steps of 0.1 s of real time.
  RunFor(10, 0.1);
  // Half of the 20 s gives 450 × 10 / 20 = 225. The tolerance allows an error of 0.225, well below
  // the 2.25 that one frame adds, so a lost or doubled frame would fail.
  EXPECT_TRUE(Near(manager->Save->Xp, 225, 1e-3)) << manager->Save->Xp;
  // 22 s in all, past the 20 s needed: the threshold is crossed and the timer has stopped by
  // itself.
  RunFor(12, 0.1);
  EXPECT_GT(manager->Save->Xp, HugeNumber(450));
  EXPECT_FALSE(manager->IsLevelUpWithTimeRunning());

  struct Case {
    int level;
    float seconds;
  } cases[] = {{0, 10}, {2, 20}, {4, 30}, {9, 30}};
  // Level 9 lies beyond the threshold and is held at 30 instead of growing on.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(manager->GetLevelUpTime(c.level), c.seconds);
  // A threshold of 0 leaves no range to divide by; the answer is then the maximum, even for level
  // 0.
  manager->MaxSecondsToLevelUpThreshold = 0;
  EXPECT_FLOAT_EQ(manager->GetLevelUpTime(0), 30);
}

TEST_F(ManagerEconomyTest, LevelUpPaysABonusAndReports) {
  Boot(0);
  auto& save = *manager->Save;
  // Leftover experience is dropped on a level-up, not carried over: 400 becomes 0.
  save.Xp = HugeNumber(400);
  manager->LevelUp();
  EXPECT_EQ(save.Level, 2);
  EXPECT_EQ(save.Xp, HugeNumber());
  ASSERT_EQ(tracker.events.size(), 1u);
  EXPECT_EQ(tracker.events[0].name, "level_achieved");
  // The event names the level just completed, 1, while the save already holds 2. It is sent as
  // text, so a numeric parameter would not compare equal.
  EXPECT_EQ(tracker.events[0].parameters, (TrackingParameters{{"level", std::string("1")}}));
  ASSERT_EQ(hud.bonuses.size(), 1u);
  const GivenBonus& b = hud.bonuses[0];
  EXPECT_EQ(b.bonus, HugeNumber(1));  // no gain rate yet: at least 1
  EXPECT_EQ(b.title, "Level Up!");
  EXPECT_EQ(b.message, "World level increased!");
  EXPECT_EQ(b.icon, "coin0");
  EXPECT_EQ(b.button, "Get X3");
  EXPECT_EQ(b.trackingID, "LvlUp");
  EXPECT_EQ(b.multiplier, 3);
  // The level-up is written to disk at once. The comma in the pattern keeps a level such as 20
  // from matching.
  EXPECT_NE(ReadSave().find("\"Level\":2,"), std::string::npos);

  // The running scene is a clone with its own rate, so the template and the clone are both set.
  Template(0).rate = 100;
  Live().rate = 100;
  manager->LevelUp();
  EXPECT_EQ(hud.bonuses.back().bonus, HugeNumber(6000));  // 60 seconds of 100
}

TEST_F(ManagerEconomyTest, Diamonds) {
  Boot();
  manager->GainHardCurrency(25, "Lottery");
  manager->SpendHardCurrency(5, "");
  manager->SpendHardCurrency(10, "Prestige");
  // 30 + 25 − 5 − 10: a new save starts with 30 diamonds.
  EXPECT_EQ(manager->Save->HardCurrencyBalance, 40);
  ASSERT_EQ(tracker.events.size(), 3u);
  EXPECT_EQ(tracker.events[0].name, "hc_received");
  EXPECT_EQ(tracker.events[0].value, std::optional<float>(25));
  EXPECT_EQ(tracker.events[0].parameters, (TrackingParameters{{"source", std::string("Lottery")}}));
  EXPECT_EQ(tracker.events[1].name, "hc_use");
  // Only receiving diamonds puts an amount in the event's value; spending them names the item and
  // leaves the value empty.
  EXPECT_FALSE(tracker.events[1].value);
  EXPECT_EQ(tracker.events[1].parameters, (TrackingParameters{{"item", std::string("misc")}}));
  EXPECT_EQ(tracker.events[2].parameters, (TrackingParameters{{"item", std::string("Prestige")}}));
}

TEST_F(ManagerEconomyTest, NearbyGainsPopTogether) {
  Boot();
  manager->AggregateGains = true;
  // The gains at 0 and 1.5 share a group whose centre is 0.75. The one at 4.5 is 3.75 away from
  // that centre and opens a second group.
  manager->GainCurrency(HugeNumber(10), -1, engine::Vector3{0, 0, 0}, 1, false);
  manager->GainCurrency(HugeNumber(20), -1, engine::Vector3{1.5f, 0, 0}, 1, false);
  manager->GainCurrency(HugeNumber(5), -1, engine::Vector3{4.5f, 0, 0}, 1, false);
  EXPECT_TRUE(hud.pops.empty());
  EXPECT_EQ(manager->PopGroups()[0].count, 2);
  EXPECT_EQ(manager->PopGroups()[1].count, 1);
  Frame(0.1);
  EXPECT_TRUE(hud.pops.empty());  // not yet 0.15 s old
  // The groups are now 0.2 s old and past the limit, so both pop in the same frame, in group
  // order.
  Frame(0.1);
  ASSERT_EQ(hud.pops.size(), 2u);
  EXPECT_EQ(hud.pops[0].points, HugeNumber(30));
  EXPECT_FLOAT_EQ(hud.pops[0].pos.x, 0.75f);  // the centre of the box of both gains
  EXPECT_EQ(hud.pops[1].points, HugeNumber(5));
  // A popped group is emptied so that later gains can use it again.
  EXPECT_EQ(manager->PopGroups()[0].count, 0);
}

TEST_F(ManagerEconomyTest, WithAllGroupsTakenAGainJoinsTheNearest) {
  Boot();
  manager->AggregateGains = true;
  for (int i = 0; i < 6; ++i)
    manager->GainCurrency(HugeNumber(1), -1, engine::Vector3{10.0f * i, 0, 0}, 1, false);
  // The six gains before sit 10 apart, one in each group. Position 38 is 2 away from group 4 at 40
  // and 8 away from group 3 at 30, so it joins group 4, whose value becomes 1 + 7 = 8.
  manager->GainCurrency(HugeNumber(7), -1, engine::Vector3{38, 0, 0}, 1, false);
  EXPECT_EQ(manager->PopGroups()[4].count, 2);
  EXPECT_EQ(manager->PopGroups()[4].value, HugeNumber(8));
}

TEST_F(ManagerEconomyTest, MultiplierExtensionOffers) {
  Boot();
  auto& save = *manager->Save;
  // This offer is read before any multiplier time was added.
  EXPECT_EQ(manager->GetCurrentPossibleExtention()->extraTime, 5);  // off: the first entry
  struct Case {
    double minutesLeft;
    std::optional<float> offered;
  } cases[] = {{3, 15}, {4.5, std::nullopt}, {4.6, 20}, {16.5, std::nullopt}, {30, std::nullopt}};
  for (const Case& c : cases) {
    // With the start at the present moment and the fake clock standing still, the whole duration,
    // in minutes, is what remains. Each case overwrites the state of the one before.
    save.MultiplierStart = EconomyUtcNow();
    save.MultiplierDuration = static_cast<float>(c.minutesLeft);
    auto offer = manager->GetCurrentPossibleExtention();
    // Turning the offer into an optional number lets the cases without an offer be compared like
    // the others, with no access through an empty result.
    EXPECT_EQ(offer ? std::optional<float>(offer->extraTime) : std::nullopt, c.offered)
        << c.minutesLeft;
  }
}

TEST_F(ManagerEconomyTest, AwayGains) {
  struct Case {
    const char* name;
    double awaySeconds;
    float multiplierLeft;
    std::optional<double> gain;
  } cases[] = {
      {"ten minutes, two of them doubled", 600, 120, 100 * (240 + 480) * double(0.33f)},
      {"three hours, capped at two", 3 * 3600, 0, 100 * 7200 * double(0.33f)},
      {"under the least away time", 29, 0, std::nullopt},
      {"exactly the least away time", 30, 0, 100 * 30 * double(0.33f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The HUD belongs to the fixture and outlives each round's manager, so popups of the round
    // before must go before the next Boot.
    hud.welcomeBacks.clear();
    Boot(100);
    IdleSceneSave& s = *manager->CurrentSceneSave();
    s.RemainingMultiplier = c.multiplierLeft;
    // The visit is moved back after Boot, so start-up has already run and only the call below
    // deals with the absence.
    s.LastVisit = EconomyUtcNow().AddSeconds(-c.awaySeconds);
    manager->DisplayAwayBonus();
    if (c.gain) {
      // First case: 120 of the 600 seconds count double, so 240 + 480 = 720 seconds at 100 a
      // second, of which a 0.33 share is paid. In the second, 10800 seconds are cut to 7200. The
      // lower limit is inclusive: 30 seconds pay, 29 do not.
      ASSERT_EQ(hud.welcomeBacks.size(), 1u);
      EXPECT_TRUE(Near(hud.welcomeBacks[0].gain, *c.gain)) << hud.welcomeBacks[0].gain;
      EXPECT_EQ(hud.welcomeBacks[0].multiplier, 3);
    } else {
      EXPECT_TRUE(hud.welcomeBacks.empty());
    }
    EXPECT_EQ(s.GetAwayTime(), 0);  // the away clock restarts either way
    // The default cap, two hours, which the second case runs into.
    EXPECT_EQ(manager->MaxSecondsAway, 7200);
    // Done by hand because the next round's Boot would replace the manager without calling
    // OnDestroy.
    manager->OnDestroy();
    manager.reset();
  }
  // The first case again as a plain number, a check on the formula used in the table.
  EXPECT_TRUE(Near(HugeNumber(100) * HugeNumber(720) * HugeNumber(double(0.33f)), 23760, 1e-6));
}

TEST_F(ManagerEconomyTest, NoAwayGainDuringATutorialOrAnAd) {
  Boot(100);
  IdleSceneSave& s = *manager->CurrentSceneSave();
  base::DateTime visit = EconomyUtcNow().AddSeconds(-600);
  s.LastVisit = visit;
  // Tutorials count from 0, so 0 is a running one and -1 means none.
  manager->Save->CurrentTutorial = 0;
  manager->DisplayAwayBonus();
  // The tutorial is ended before the ad appears, so the second call can only be held back by the
  // ad.
  manager->Save->CurrentTutorial = -1;
  ads.onScreen = true;
  manager->DisplayAwayBonus();
  EXPECT_TRUE(hud.welcomeBacks.empty());
  EXPECT_EQ(s.LastVisit, visit);  // nothing at all, not even the visit stamp
}

TEST_F(ManagerEconomyTest, FastForwardPaysTheSkippedProduction) {
  Boot(-1);  // measured rate: 0 on a fresh scene
  manager->UnlockAllScenes();
  auto& save = *manager->Save;
  save.PrestigeMultiplier = 2;
  base::DateTime otherVisit = save.GetSceneSave(1, false)->LastVisit;
  // The default date marks a scene without a visit. There is nothing to move back, and it must
  // still be the default after the skip.
  save.GetSceneSave(2, false)->LastVisit = base::DateTime();
  manager->FastForward(3600);
  ASSERT_EQ(hud.fastForwards.size(), 1u);
  // The measured rate is 0, so the floor of 10 applies: 10 × 3600 × 2 = 72000.
  EXPECT_EQ(hud.fastForwards[0].bonus, HugeNumber(72000));  // 10 a second at least, × prestige
  EXPECT_EQ(hud.fastForwards[0].time, 3600);
  EXPECT_EQ(hud.fastForwards[0].multiplier, 3);
  // Moving the other scene's last visit an hour back makes the skip count as time away there.
  EXPECT_EQ(save.GetSceneSave(1, false)->LastVisit, otherVisit.AddSeconds(-3600));
  EXPECT_EQ(save.GetSceneSave(2, false)->LastVisit, base::DateTime());
  // A multiplier that was never started keeps its default start.
  EXPECT_EQ(save.MultiplierStart, base::DateTime());

  // A running multiplier doubles the part of the skip it covers and spends it.
  save.PrestigeMultiplier = 1;
  // Ten minutes, so 600 of the skipped 3600 seconds are doubled and 3000 are not: 100 × (1200 +
  // 3000) = 420000.
  save.AddMultiplierTime(10);
  base::DateTime start = save.MultiplierStart;
  Live().rate = 100;
  manager->FastForward(3600);
  EXPECT_TRUE(Near(hud.fastForwards[1].bonus, 100 * (2 * 600 + 3000)));
  // The start moves back by the full skip, not just the part used. That is longer than the ten
  // minutes, so the multiplier is over.
  EXPECT_EQ(save.MultiplierStart, start.AddSeconds(-3600));
  EXPECT_FALSE(save.IsMultiplierOn());
}

TEST_F(ManagerEconomyTest, BonusTimerPicksByOdds) {
  Create();
  // The weights sum to 400, with A up to 100, B up to 200 and C up to 400. The fractions below
  // land at 40, 196, 204 and 396, which pick A, B, C and C; 0.49 and 0.51 sit on either side of
  // the border between B and C.
  manager->BonusPrefabs = {Bonus("A", 100), Bonus("B", 100), Bonus("C", 200, 7)};
  struct Spawner : BonusLayerPort {
    Spawner() { SetInstance(this); }
    ~Spawner() override { Clear(this); }
    bool SpawnBonus(int index, bool circle) override {
      spawned.push_back(index);
      circles.push_back(circle);
      return true;
    }
    std::vector<int> spawned;
    std::vector<bool> circles;
  } spawner;
  // Delay draws and pick draws alternate: delay fraction 0 (1 s), then the pick fraction.
  for (double pick : {0.1, 0.49, 0.51, 0.99}) {
    random_->QueueFraction(0);
    random_->QueueFraction(pick);
  }
  // One more delay for the draw that follows the fourth pick. The queue is filled before Start so
  // that the first delay already comes from it.
  random_->QueueFraction(0);
  manager->Start();
  // Slightly more than the delay of 1 s, so exactly one bonus has appeared.
  RunFor(1.05, 0.05);
  ASSERT_EQ(spawner.spawned.size(), 1u);
  EXPECT_EQ(manager->LastBonusDuration(), 0);  // A lasts 0 s
  RunFor(1.1, 0.05);
  RunFor(1.1, 0.05);
  EXPECT_EQ(manager->LastBonusDuration(), 7);  // C: the next bonus waits for its effect
  // C came at about 3 s. Its 7 s effect and the 1 s delay put the next bonus at about 11 s, just
  // inside the 11.25 s run so far.
  RunFor(8.0, 0.05);
  EXPECT_EQ(spawner.spawned, (std::vector<int>{0, 1, 2, 2}));
  EXPECT_EQ(spawner.circles, (std::vector<bool>{false, false, false, false}));
}

TEST_F(ManagerEconomyTest, CashAndSpeedBonuses) {
  Boot(100);
  manager->BonusPrefabs = {Bonus("CashBonus", 1, 0, "Cash!", "Take {0}"),
                           Bonus("SpeedBonus", 1, 0, "Speed!", "Speed x{0}"),
                           Bonus("Gift", 1, 12, "Gift!", "For {0} s")};
  manager->TriggerBonus("CashBonus");
  ASSERT_EQ(hud.bonuses.size(), 1u);
  EXPECT_EQ(hud.bonuses[0].bonus, HugeNumber(3000));  // 30 seconds of 100
  // The ordinary popup uses its own title and message, not the template's "Cash!" and "Take {0}".
  // The friendly popups further down fill in the template's texts.
  EXPECT_EQ(hud.bonuses[0].title, "Cash Bonus!");
  EXPECT_EQ(hud.bonuses[0].message, "You're richer, hurray!");
  EXPECT_EQ(hud.bonuses[0].trackingID, "CashBonus");
  // The 40 does not come from the template, whose duration is 0.
  EXPECT_EQ(manager->LastBonusDuration(), 40);

  manager->SpeedDuration = 4;
  manager->TriggerBonus("SpeedBonus");
  // In real seconds after the trigger: full speed is reached by 1.1, the scale is on its way down
  // at 7.6 and back at 1 by 8.6. The change is gradual, so the middle check asks for a value
  // between the two ends.
  RunFor(1.1, 0.05);
  EXPECT_DOUBLE_EQ(GameTime::Instance().TimeScale(), 6);
  RunFor(6.5, 0.05);
  EXPECT_GT(GameTime::Instance().TimeScale(), 1);
  EXPECT_LT(GameTime::Instance().TimeScale(), 6);
  RunFor(1, 0.05);
  EXPECT_DOUBLE_EQ(GameTime::Instance().TimeScale(), 1);

  // Captured only from here, so messages of the earlier bonuses stay out of the exact comparison.
  engine::LogCapture capture;
  // An id with no effect of its own still logs that it was triggered.
  manager->TriggerBonus("Gift");
  EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"Bonus Gift triggered"}));

  // Friendly popups confirm first and pay three times the bonus once collected.
  manager->UseFriendlyPopUps = true;
  manager->TriggerBonus("CashBonus");
  manager->TriggerBonus("SpeedBonus");
  manager->TriggerBonus("Gift");
  ASSERT_EQ(hud.friendly.size(), 3u);
  // Three times the 30 seconds of 100 paid by the ordinary popup: 3 × 3000.
  EXPECT_EQ(hud.friendly[0].amount, std::optional<HugeNumber>(HugeNumber(9000)));
  EXPECT_TRUE(hud.friendly[0].confirmationStep);
  EXPECT_EQ(hud.friendly[0].buttonText, "Collect");
  EXPECT_EQ(hud.friendly[1].description, "Speed x2");
  EXPECT_FALSE(hud.friendly[1].amount);
  EXPECT_EQ(hud.friendly[2].description, "For 12 s");
  // Read after the popups were shown, so the difference proves that the money arrives with the
  // collect action and not before.
  HugeNumber before = manager->CurrentSceneBalance();
  hud.friendly[0].actionAfterPopUp();
  EXPECT_EQ(manager->CurrentSceneBalance() - before, HugeNumber(9000));
}

TEST_F(ManagerEconomyTest, TheRatingQuestion) {
  // Kept in a variable so the test can read the opened addresses and later change the version.
  auto app = std::make_shared<platform::RecordingAppInfo>();
  platform::ScopedService<platform::AppInfo> appSlot(app);
  platform::ScopedService<platform::Reachability> network(
      std::make_shared<platform::Reachability>());
  Boot();
  manager->AndroidPlayStoreURL = "https://store.example/printer-idle";
  EXPECT_FALSE(manager->TryShowingRating());  // just installed
  clock_->AdvanceSeconds(20 * 60);
  EXPECT_TRUE(manager->TryShowingRating());
  ASSERT_EQ(hud.messages.size(), 1u);
  EXPECT_EQ(hud.messages[0].title, "");
  EXPECT_EQ(hud.messages[0].description, "Do you like this game?");
  EXPECT_EQ(hud.messages[0].accept, "Yes");
  EXPECT_EQ(hud.messages[0].decline, "No");
  EXPECT_FALSE(manager->TryShowingRating());  // asked at most once per interval
  // More than a day later the interval is over, so the next question depends on the answer alone.
  clock_->AdvanceSeconds(25 * 3600);
  // A refusal leaves the version unmarked and the question may return. The same event reports both
  // answers; only its result parameter differs.
  hud.messages[0].callback(false);
  EXPECT_EQ(tracker.events.back().name, "AcceptedRating");
  EXPECT_EQ(tracker.events.back().parameters, (TrackingParameters{{"result", false}}));
  EXPECT_TRUE(manager->TryShowingRating());
  // Accepting stores the running version and opens the store page, which ends the questions for
  // that version.
  hud.messages[1].callback(true);
  EXPECT_EQ(manager->Save->LastReviewedVersion, app->Version());
  EXPECT_EQ(app->openedUrls, (std::vector<std::string>{"https://store.example/printer-idle"}));
  EXPECT_EQ(tracker.events.back().parameters, (TrackingParameters{{"result", true}}));
  // Long enough that the interval cannot be the reason for the refusal; only the stored version is
  // left.
  clock_->AdvanceSeconds(48 * 3600);
  EXPECT_FALSE(manager->TryShowingRating());  // never again for this version

  // A new version asks again, but only with a network and outside tutorials.
  app->SetFacts({"1.1.0", "Printer Idle", "desktop"});
  // Network and tutorial each block the question on their own. The clock does not move between
  // here and the last check, so a refused attempt must not use up the interval.
  network->SetOnline(false);
  EXPECT_FALSE(manager->TryShowingRating());
  network->SetOnline(true);
  manager->Save->CurrentTutorial = 2;
  EXPECT_FALSE(manager->TryShowingRating());
  manager->Save->CurrentTutorial = -1;
  EXPECT_TRUE(manager->TryShowingRating());
}

TEST_F(ManagerEconomyTest, TimersWithoutTrustedTimeAreUnavailable) {
  Boot();
  EXPECT_FALSE(manager->IsClaimHardCurrencyAvailable());
  EXPECT_FALSE(manager->IsLogInBonusAvailable());
  // Zero remaining does not mean the claim is open: with no TrustedTimePort installed there is
  // nothing to wait for, yet nothing can be claimed.
  EXPECT_EQ(manager->RemainingClaimHardCurrencyTime(), base::TimeSpan::Zero());
  struct Trusted : TrustedTimePort {
    // Installed only from this point, so the checks above ran without the port.
    Trusted() { SetInstance(this); }
    ~Trusted() override { Clear(this); }
    std::optional<base::DateTime> Now() const override { return now; }
    base::DateTime now = base::DateTime(2026, 1, 1, 14, 0, 0, base::DateTimeKind::Local);
  } trusted;
  EXPECT_TRUE(manager->IsClaimHardCurrencyAvailable());
  EXPECT_TRUE(manager->IsLogInBonusAvailable());
  manager->Save->LastClaimHardCurrencyDate = trusted.now.AddHours(-2);
  EXPECT_FALSE(manager->IsClaimHardCurrencyAvailable());
  // Two hours after the last claim six remain, so a claim comes round every eight hours.
  EXPECT_EQ(manager->RemainingClaimHardCurrencyTime(), base::TimeSpan::FromHours(6));
  // A stamp ahead of trusted now never locks the claim behind "Next in 00:00:00".
  manager->Save->LastClaimHardCurrencyDate = trusted.now.AddHours(3);
  EXPECT_TRUE(manager->IsClaimHardCurrencyAvailable());
  EXPECT_EQ(manager->RemainingClaimHardCurrencyTime(), base::TimeSpan::Zero());
  manager->Save->LastClaimHardCurrencyDate = trusted.now.AddHours(-2);
  manager->Save->LastCollectLogInBonus =
      base::DateTime(2025, 12, 31, 0, 0, 0, base::DateTimeKind::Local);
  // Collected on the day before, 38 hours ago: available again. The stamp below is midnight of the
  // present day, 14 hours ago, and still blocks the bonus.
  EXPECT_TRUE(manager->IsLogInBonusAvailable());
  manager->Save->LastCollectLogInBonus =
      base::DateTime(2026, 1, 1, 0, 0, 0, base::DateTimeKind::Local);
  EXPECT_FALSE(manager->IsLogInBonusAvailable());
}

}  // namespace
