// The daily login bonus cycle on a booted manager, with trusted time set by the test.
#include "ui/pop_up_log_in_bonus.h"

#include "economy/economy_test_support.h"
#include "platform/engine/world.h"
#include "ui/daily_ports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using base::DateTime;
using base::DateTimeKind;

// Builds a local time in 2026 with seconds at zero. Hour 0 gives the plain calendar day, the form
// in which the claim dates are compared below.
DateTime Local(int month, int day, int hour, int minute = 0) {
  return DateTime(2026, month, day, hour, minute, 0, DateTimeKind::Local);
}

// Boot runs before the popup is made and initialised, so the popup starts from a running manager.
// No trusted time is known until a test sets one, which is why VisitAndClaim takes the time as its
// argument.
class LogInBonusTest : public ManagerFixture {
 protected:
  LogInBonusTest() {
    Boot();
    canvas = world.CreateObject("Canvas");
    popup = PopUpLogInBonus::Create(*canvas);
    // Offers to double are only recorded, so any change in the balance comes from the claim
    // itself.
    popup->ShowBonusHC = [this](const BonusHCRequest& r) { doublings.push_back(r); };
    popup->Init();
  }

  // Opens the popup from the HUD at [now] and taps the open day; the day claimed, or -1.
  int VisitAndClaim(DateTime now) {
    // The time is set before Show and the tick, so the lines are refreshed for the day of this
    // visit.
    trusted.now = now;
    popup->Show(false);
    world.Tick(0);
    int64_t before = manager->Save->HardCurrencyBalance;
    int open = -1;
    // Inactive lines are passed over because a shortened cycle keeps its surplus lines hidden in
    // the list. If several lines were open, the last index would be kept.
    for (auto& line : popup->Lines)
      if (line->Owner().ActiveSelf() && line->IsCollectable()) open = line->Index;
    // Every line is tapped, not just the open one, so a checked or blocked day that paid by
    // mistake would show up in the balance.
    for (auto& line : popup->Lines) line->OnLogInBonusButtonClicked();
    int64_t paid = manager->Save->HardCurrencyBalance - before;
    popup->OnCloseButtonClicked();
    if (open < 0) {
      // With no open line the taps above must leave the balance unchanged; -1 then stands for a
      // visit without a claim.
      EXPECT_EQ(paid, 0);
      return -1;
    }
    // The payment is compared with the configured amount for the open index, so a returned day
    // also proves that its own amount was paid once.
    EXPECT_EQ(paid, manager->EconomySettings.LogInBonusAmountHC[static_cast<size_t>(open)]);
    return open;
  }

  SetTrustedTime trusted;
  CountedReschedules reschedules;
  // The world holds the scene objects; canvas and popup are plain pointers into it and are not
  // deleted here.
  engine::World world;
  engine::SceneObject* canvas = nullptr;
  PopUpLogInBonus* popup = nullptr;
  std::vector<BonusHCRequest> doublings;
};

// Each case plays a list of visits and compares the day indices claimed, where 0 is the first day
// and -1 means nothing was open.
TEST_F(LogInBonusTest, CycleFollowsCalendarDays) {
  struct Case {
    const char* name;
    // Visits and claims pair up by position, so both lists need the same length.
    std::vector<DateTime> visits;
    std::vector<int> claimed;
  };
  // With seven amounts the eighth daily visit wraps to index 0. After a claim on the 10th, a clock
  // moved back to the 3rd starts over at 0, while one moved back to the 9th finds nothing open;
  // the 11th then follows the 10th and gives index 1.
  const std::vector<Case> cases = {
      {"23:59 then 00:01 the next day", {Local(12, 1, 23, 59), Local(12, 2, 0, 1)}, {0, 1}},
      {"twice on one day", {Local(12, 1, 8), Local(12, 1, 22)}, {0, -1}},
      {"a skipped day after day 3",
       {Local(12, 1, 9), Local(12, 2, 9), Local(12, 3, 9), Local(12, 5, 9)},
       {0, 1, 2, 0}},
      {"a complete cycle",
       {Local(12, 1, 9), Local(12, 2, 9), Local(12, 3, 9), Local(12, 4, 9), Local(12, 5, 9),
        Local(12, 6, 9), Local(12, 7, 9), Local(12, 8, 9), Local(12, 9, 9)},
       {0, 1, 2, 3, 4, 5, 6, 0, 1}},
      {"the clock set back a week after claiming", {Local(12, 10, 9), Local(12, 3, 9)}, {0, 0}},
      {"the clock set back one day waits that day",
       {Local(12, 10, 9), Local(12, 9, 9), Local(12, 11, 9)},
       {0, -1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one manager, so the claim dates of the previous case must be wiped or they
    // would decide the first visit of the next one.
    manager->ResetLogInBonus();
    std::vector<int> claimed;
    // The order matters: what a visit may claim depends on the dates saved by the visit before it.
    for (const DateTime& visit : c.visits) claimed.push_back(VisitAndClaim(visit));
    EXPECT_EQ(claimed, c.claimed);
  }
}

// The two visits are only 23 hours apart, from 22:30 UTC to 21:30 UTC the next day. Counting whole
// blocks of 24 hours would give zero days and refuse the second claim; counting calendar dates
// gives one.
TEST_F(LogInBonusTest, ADaylightSavingDayIsOneCalendarDay) {
  // Clocks go forward in this zone on 2026-03-29, so that day has 23 hours.
  const char* previous = std::getenv("TZ");
  // The value is copied because setenv may overwrite the storage that getenv pointed to.
  std::string saved = previous ? previous : "";
  ::setenv("TZ", "Europe/Berlin", 1);
  ::tzset();
  // The conversion has to come after tzset. The zone is one hour ahead of UTC here and two hours
  // ahead on the next line, so both times become 23:30 local.
  DateTime beforeChange = DateTime(2026, 3, 28, 22, 30, 0, DateTimeKind::Utc).ToLocalTime();
  DateTime afterChange = DateTime(2026, 3, 29, 21, 30, 0, DateTimeKind::Utc).ToLocalTime();
  // These checks confirm that the zone took effect: without the summer offset the second hour
  // would be 22.
  EXPECT_EQ(beforeChange.Hour(), 23);
  EXPECT_EQ(afterChange.Hour(), 23);
  EXPECT_EQ(VisitAndClaim(beforeChange), 0);
  EXPECT_EQ(VisitAndClaim(afterChange), 1);
  // The zone belongs to the whole process, so it is put back for later tests. A variable that was
  // absent is removed again, since an empty TZ is not the same as none. The checks above are
  // expectations, not assertions, so a failure still reaches this point.
  if (previous)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

// Follows a fresh save through three states of one open popup: no trusted time, bonus open, bonus
// collected.
TEST_F(LogInBonusTest, FirstLaunchOffersDayOneOnceTrustedTimeIsKnown) {
  EXPECT_FALSE(manager->IsLogInBonusAvailable());
  popup->Show(false);
  world.Tick(0);
  EXPECT_EQ(popup->DescriptionText->text, "Internet needed to collect your bonus.");
  EXPECT_EQ(popup->CollectableIndex(), -1);
  // The popup stays open while the time becomes known; the next tick alone must refresh its text
  // and lines, without another Show.
  trusted.now = Local(12, 24, 20);
  EXPECT_TRUE(manager->IsLogInBonusAvailable());
  world.Tick(0);
  EXPECT_EQ(popup->DescriptionText->text, "Collect your daily bonus!");
  EXPECT_EQ(popup->CollectableIndex(), 0);
  int reschedulesBefore = reschedules.count;
  popup->Lines[0]->OnLogInBonusButtonClicked();
  world.Tick(0);
  EXPECT_EQ(popup->DescriptionText->text, "Bonus collected! \n Come back tomorrow!");
  // The claim happens at 20:00 but both dates are saved as midnight, so later comparisons go by
  // day and not by hour.
  EXPECT_EQ(manager->Save->FirstDayCollectLogInBonus, Local(12, 24, 0));
  EXPECT_EQ(manager->Save->LastCollectLogInBonus, Local(12, 24, 0));
  EXPECT_GT(reschedules.count, reschedulesBefore);
  EXPECT_EQ(tracker.Names().back(), "daily_reward_collected");
  // The tracked reward is the day number as text, one above the line index: index 0 is reported as
  // "1".
  EXPECT_EQ(std::get<std::string>(tracker.events.back().parameters.at("reward")), "1");
  EXPECT_TRUE(popup->IsShown());
  // The pictures follow the state: day 1 checked, day 2 blocked until tomorrow.
  EXPECT_TRUE(popup->Lines[0]->CheckImage->Owner().ActiveSelf());
  EXPECT_FALSE(popup->Lines[0]->LayoutBonus->ActiveSelf());
  EXPECT_TRUE(popup->Lines[1]->ClickBlockGO->ActiveSelf());
}

// In this mode a single claim button replaces the close control and the description, and claiming
// also closes the popup.
TEST_F(LogInBonusTest, AfterWelcomeBackThePopupPaysOnceAndCloses) {
  trusted.now = Local(12, 24, 20);
  manager->ShowDailyRewardAfterWelcomeBack = true;
  popup->Show(true);
  world.Tick(0);
  EXPECT_TRUE(popup->ClaimButton->Owner().ActiveSelf());
  EXPECT_FALSE(popup->CloseButton->Owner().Parent()->ActiveSelf());
  EXPECT_FALSE(popup->DescriptionText->Owner().ActiveSelf());
  int64_t before = manager->Save->HardCurrencyBalance;
  // Two presses and then the back key are three chances to collect; the balance may rise by the
  // first day's 20 once.
  popup->ClaimButton->OnButtonClicked.Invoke();
  popup->ClaimButton->OnButtonClicked.Invoke();
  popup->CloseWithBackButton();
  EXPECT_EQ(manager->Save->HardCurrencyBalance - before, 20);
  EXPECT_FALSE(popup->IsShown());
  // Opened again the same day there is nothing to claim, and the claim button pays nothing.
  popup->Show(true);
  // With the day already claimed, the back key must still close the popup, so the player is not
  // held in it.
  popup->CloseWithBackButton();
  EXPECT_EQ(manager->Save->HardCurrencyBalance - before, 20);
  EXPECT_FALSE(popup->IsShown());
}

TEST_F(LogInBonusTest, TheDoublingOfferCarriesTheDailyRewardIds) {
  manager->UseRVDailyBonus = true;
  popup->PopUpPicto = "calendar";
  // Two consecutive days are claimed so that the second request carries the amount of day index 1,
  // which is 30.
  VisitAndClaim(Local(12, 1, 9));
  VisitAndClaim(Local(12, 2, 9));
  ASSERT_EQ(doublings.size(), 2u);
  const BonusHCRequest& r = doublings[1];
  EXPECT_EQ(r.bonus, 30);
  // The tap has already paid the 30, as VisitAndClaim checks, so one more time the amount is what
  // makes it double.
  EXPECT_EQ(r.multiplier, 1);
  EXPECT_EQ(r.title, "Daily Bonus");
  EXPECT_EQ(r.message, "Come back tomorrow!");
  EXPECT_EQ(r.buttonText, "Double");
  EXPECT_EQ(r.trackingID, "daily_reward_");
  EXPECT_EQ(r.picture, "calendar");
  EXPECT_FALSE(r.closeToCollect);
}

TEST_F(LogInBonusTest, LinesFollowTheCycleLength) {
  // The list is changed after the fixture's Init, so Init has to run again and add the missing
  // lines.
  manager->EconomySettings.LogInBonusAmountHC = {5, 6, 7, 8, 9, 10, 11, 12, 13};
  popup->Init();
  ASSERT_EQ(popup->Lines.size(), 9u);
  // Names and labels count from 1 while Index counts from 0, so the ninth line is "Day9" with
  // index 8.
  EXPECT_EQ(popup->Lines[8]->Owner().Name(), "Day9");
  EXPECT_EQ(popup->Lines[8]->DayNumberText->text, "Day 9");
  EXPECT_EQ(popup->Lines[8]->BonusAmountText->text, "x13");
  EXPECT_EQ(popup->Lines[8]->Index, 8);
  manager->EconomySettings.LogInBonusAmountHC = {5, 6, 7};
  popup->Init();
  // Shrinking to three amounts hides the surplus lines but keeps them in the list, so code that
  // walks Lines must check that a line is active.
  EXPECT_TRUE(popup->Lines[2]->Owner().ActiveSelf());
  EXPECT_FALSE(popup->Lines[3]->Owner().ActiveSelf());
  // A three-day cycle starts again on its fourth day.
  std::vector<int> claimed;
  for (int day = 1; day <= 4; ++day) claimed.push_back(VisitAndClaim(Local(12, day, 9)));
  EXPECT_EQ(claimed, (std::vector<int>{0, 1, 2, 0}));
}

}  // namespace

namespace {

// Opens the popup the way the HUD does, through the port, with the welcome-back flag set.
TEST_F(LogInBonusTest, TheHudOpensItThroughTheLoginBonusPort) {
  // An assertion, because the calls below go through this pointer.
  ASSERT_EQ(LogInBonusPort::Instance(), popup);
  trusted.now = Local(12, 24, 20);
  // No Init follows this change, so OpenPopup itself has to bring the lines up to date with the
  // eight amounts.
  manager->EconomySettings.LogInBonusAmountHC = {1, 2, 3, 4, 5, 6, 7, 8};
  LogInBonusPort::Instance()->OpenPopup(true);
  EXPECT_TRUE(popup->IsShown());
  EXPECT_TRUE(popup->IsAfterWelcomeBack());
  EXPECT_EQ(popup->Lines.size(), 8u);  // the cycle as configured when it opens
  EXPECT_EQ(popup->CollectableBonus(), 1);
}

}  // namespace
