// Planning of the local notifications on a booted manager, a fake clock (device zone UTC) and
// scripted draws, against the recording notification service.
#include "services/notification_manager.h"

#include "economy/economy_test_support.h"
#include "economy/notification_texts.h"
#include "platform/app_info.h"
#include "platform/engine/world.h"
#include "platform/notifications.h"
#include "platform/private_bus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using base::DateTime;
using base::DateTimeKind;
using base::TimeSpan;

// Plans notifications with a real NotificationManager inside a test world and checks what it
// handed to the notification service. Tests mostly boot the game, set the clock, the away limit,
// the experience and sometimes the next random draws, run a planning, and then read the recorded
// schedule or the manager's pool. The draws have to be queued after earlier planning and before
// the call that should use them. The device's local offset and the texts in effect are shared by
// the whole process, so the fixture sets them before the manager component exists and resets them
// afterwards. One test replaces the recording service with the desktop one and follows a
// notification over a message bus.
class NotificationManagerTest : public ManagerFixture {
 protected:
  NotificationManagerTest() {
    DateTime::SetLocalOffsetOverride(TimeSpan());
    NotificationTexts::InEffect() = NotificationTexts::PrinterGame();
    notifications = world.CreateObject("Notifications")->AddComponent<NotificationManager>();
  }
  ~NotificationManagerTest() override {
    // nullopt removes the override altogether, and the next line puts back default-constructed
    // texts, so tests of other fixtures in the same process do not inherit this device zone or
    // these texts.
    DateTime::SetLocalOffsetOverride(std::nullopt);
    NotificationTexts::InEffect() = NotificationTexts();
  }

  // Sets the device clock to today's [hour]:[minute] (UTC = local here).
  void At(int hour, int minute = 0) {
    // The date is fixed and just the time of day varies, so midnight of 2 January can serve as the
    // border between today's events and later reminders.
    clock_->Set(DateTime(2026, 1, 1, hour, minute, 0, DateTimeKind::Utc));
  }
  // A booted game whose first scene pays 0.01 a second (0.99 per estimate step of 300 s),
  // with the planning the start-up made forgotten.
  void BootSlow() {
    Boot();
    // 0.01 a second over 300 s is 3, and the estimate counts 0.99 of it, a factor of 0.33. The
    // cast relies on the booted scenes being RateScene objects.
    for (auto& scene : manager->Scenes) static_cast<RateScene&>(*scene).rate = 0.01;
    // Booting plans too. Without this reset, its entries and cancellations would be counted in the
    // assertions of the test.
    recording->scheduled.clear();
    recording->cancelAllCount = 0;
  }
  // Experience such that the level-up comes after [steps] estimate steps.
  void LevelUpAfterSteps(int steps) {
    // Leaves 0.99 * steps + 0.01 missing, just more than [steps] full steps can pay. With steps =
    // 1 the gap is 1.00: the first step brings 0.99, so the level is reached in the step that
    // begins at 300 s. With steps = 0 the gap of 0.01 is met in the first step, which gives 0 s.
    HugeNumber needed = manager->GetXpForLevel(manager->Save->Level + 1);
    manager->Save->Xp = needed - HugeNumber(0.99 * steps + 0.01);
  }
  // Returns today's entries as title|body, the form in which the texts themselves are written.
  // Reminders first fire on 2 January or later and so drop out.
  std::vector<std::string> Gameplay() const {
    std::vector<std::string> texts;
    for (const auto& n : recording->scheduled)
      if (n.fireTime < DateTime(2026, 1, 2, 0, 0, 0)) texts.push_back(n.title + "|" + n.body);
    return texts;
  }
  // Compares texts and ignores the date stored with each entry, so a late event still counts as
  // present.
  bool InPool(const std::string& text) const {
    for (const auto& [date, t] : notifications->Pool())
      if (t == text) return true;
    return false;
  }

  // Declared before the world, so the service is installed before the manager component is created
  // and is destroyed after the world.
  platform::ScopedService<platform::Notifications> slot{
      std::make_shared<platform::RecordingNotifications>()};
  // Borrowed view of the object the slot holds. The cast is valid because the slot was filled with
  // a RecordingNotifications just above.
  platform::RecordingNotifications* recording =
      static_cast<platform::RecordingNotifications*>(&*slot);
  engine::LogCapture log;
  engine::World world;
  NotificationManager* notifications = nullptr;
  // A separate copy for expected values: a test may edit the texts in effect without changing what
  // it compares against.
  const NotificationTexts texts = NotificationTexts::PrinterGame();
};

TEST_F(NotificationManagerTest, RegistersItsChannelAndCommands) {
  // Nothing is booted or planned here, so the channel has to be registered as a result of setting
  // the component up. The size is asserted first because the next line indexes the list.
  ASSERT_EQ(recording->channels.size(), 1u);
  EXPECT_EQ(recording->channels[0],
            (platform::NotificationChannel{"channel_id", "Default Channel", "Game Notifications",
                                           platform::NotificationImportance::High}));
  EXPECT_TRUE(platform::DebugConsole::Instance().Execute("CleanOldNotifications").ok);
  EXPECT_EQ(NotificationPort::Instance(), notifications);
}

TEST_F(NotificationManagerTest, AtMostOneGameplayNotificationInPriorityOrder) {
  BootSlow();
  struct Case {
    const char* name;
    int hour;
    int levelUpSteps;  // -1: far away
    int maxAway;
    std::vector<std::string> scheduled;
    // Whether the level-up is kept for later reminders, which is independent of whether it is
    // announced today.
    bool levelUpInPool;
  };
  const std::string away = texts.AwayBonusComplete, level = texts.CanLevelUp;
  // At 12:00, one step puts the level-up at 12:05, ahead of the away bonus at 13:00. In the third
  // row 12 steps are 3600 s, so from 21:00 the level-up falls at 22:00, past the evening limit,
  // and the away bonus falls later still.
  const std::vector<Case> cases = {
      {"a level-up within seconds is not announced", 12, 0, 3600, {away}, true},
      {"two reasonable events: the level-up first", 12, 1, 3600, {level}, true},
      {"after 21:30 and over an hour ahead nothing is announced", 21, 12, 7200, {}, true},
      {"no level-up in reach: the away bonus", 12, -1, 3600, {away}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    At(c.hour);
    manager->MaxSecondsAway = c.maxAway;
    // A visit stamped now leaves the whole away limit ahead, so the bonus time follows from the
    // row alone.
    manager->Save->GetSceneSave(0, false)->LastVisit = clock_->UtcNow();
    if (c.levelUpSteps >= 0)
      LevelUpAfterSteps(c.levelUpSteps);
    else
      manager->Save->Xp = HugeNumber();
    // Overrides the row's limit after it was assigned above. 60 s is shorter than one 300 s step,
    // which keeps the level-up out of reach and brings the away bonus to a minute from now.
    if (c.levelUpSteps < 0) manager->MaxSecondsAway = 60;
    notifications->ProcessNotificationScheduling(false);
    // The recorded list is not cleared between rows, so this equality also shows that a planning
    // replaces the one before: the empty third row follows a row that had scheduled the level-up.
    EXPECT_EQ(Gameplay(), c.scheduled);
    EXPECT_EQ(InPool(level), c.levelUpInPool);
    EXPECT_TRUE(InPool(texts.FreeDiamondsLottery));
    // The away bonus is announced on the day or not at all; it does not become a reminder.
    EXPECT_FALSE(InPool(away));
  }
}

TEST_F(NotificationManagerTest, ALateEventCanStillBeDrawnAsAReminder) {
  BootSlow();
  At(21);
  manager->MaxSecondsAway = 7200;
  LevelUpAfterSteps(12);
  // Pool: level-up, lottery, then the three reminders; draw the level-up for the first slot.
  random_->QueueInt(0);
  // A fraction of 0 picks the earliest moment of the slot, which makes the fire time exact.
  random_->QueueFraction(0);  // 09:30 tomorrow
  notifications->ProcessNotificationScheduling(false);
  // The level-up falls at 22:00, too late for today, which leaves just the reminders.
  EXPECT_TRUE(Gameplay().empty());
  ASSERT_FALSE(recording->scheduled.empty());
  const auto& first = recording->scheduled.front();
  EXPECT_EQ(first.title + "|" + first.body, texts.CanLevelUp);
  EXPECT_EQ(first.fireTime, DateTime(2026, 1, 2, 9, 30, 0));
  EXPECT_EQ(first.smallIcon, "icon_small");
  EXPECT_EQ(first.channelId, "channel_id");
  EXPECT_EQ(first.repeatInterval, TimeSpan::FromHours(24));
  // Two reminders a day for three days.
  EXPECT_EQ(recording->scheduled.size(), 6u);
}

TEST_F(NotificationManagerTest, WithoutASaveOnlyTheCancellationHappens) {
  // Create() makes the manager without booting it, so planning finds no save to work from.
  Create();
  // The random texts would fill the pool even without a save, so they are emptied before the
  // planning runs. The fixture's destructor resets the edited object.
  NotificationTexts::InEffect().RandomNotifications.clear();
  notifications->ProcessNotificationScheduling(false);
  EXPECT_EQ(recording->cancelAllCount, 1);
  EXPECT_TRUE(recording->scheduled.empty());
  EXPECT_TRUE(notifications->Pool().empty());
}

TEST_F(NotificationManagerTest, ATextWithTwoBarsIsRefusedAndOneWithoutTakesTheProductName) {
  BootSlow();
  // One bar separates title from body. Two bars leave the split ambiguous, so the text is logged
  // and nothing reaches the service.
  notifications->ScheduleNotification("a|b|c", clock_->Now());
  EXPECT_TRUE(recording->scheduled.empty());
  EXPECT_TRUE(log.Contains("Invalid Push Notification text"));
  notifications->ScheduleNotification("just a body", clock_->Now());
  ASSERT_EQ(recording->scheduled.size(), 1u);
  EXPECT_EQ(recording->scheduled[0].title, platform::AppInfo::Instance().ProductName());
  EXPECT_EQ(recording->scheduled[0].body, "just a body");
}

TEST_F(NotificationManagerTest, GainEstimateSteps) {
  Boot();
  notifications->ProcessNotificationScheduling(false);  // takes the scenes from the manager
  // 100 a second: 9900 per step of 300 s.
  EXPECT_EQ(notifications->HowManyTimeToGainOnLastLevel(HugeNumber(9900)), 0);
  // One unit more than the first step pays, so the second step is needed, and the answer is the
  // time at which that step begins.
  EXPECT_EQ(notifications->HowManyTimeToGainOnLastLevel(HugeNumber(9901)), 300);
  // With no away time there are no steps to add up, so even a gain of 1 is out of reach.
  manager->MaxSecondsAway = 0;
  notifications->ProcessNotificationScheduling(false);
  EXPECT_EQ(notifications->HowManyTimeToGainOnLastLevel(HugeNumber(1)),
            NotificationManager::kNever);
  manager->UseTimeAsXP = true;
  EXPECT_EQ(notifications->HowManyTimeToLevelUp(), NotificationManager::kNever);
}

TEST_F(NotificationManagerTest, PromotionsAreAnnouncedUnlessSmallOrInTheStarterWindow) {
  Boot();
  // The second promotion below starts one hour after this moment, which puts it in the starter
  // window. The other two start two days later.
  manager->Save->InstallTime = DateTime(2026, 1, 1, 12, 0, 0, DateTimeKind::Utc);
  DateTime day3(2026, 1, 3, 10, 0, 0);
  // The third promotion is the one to survive: its values add up to 100, and the text quotes the
  // highest of them, 50, though it is not the last in the list.
  notifications->UpcomingPromos = [&](int count, DateTime) {
    EXPECT_EQ(count, 3);
    return std::vector<UpcomingPromo>{
        {{10, 15}, day3, day3.AddHours(10)},                                         // sum 25
        {{20, 30}, DateTime(2026, 1, 1, 13, 0, 0), DateTime(2026, 1, 1, 20, 0, 0)},  // starter
        {{20, 50, 30}, day3, day3.AddHours(10)},
    };
  };
  notifications->ProcessNotificationScheduling(false);
  std::vector<std::string> promos;
  // Reminders are scheduled in the same run, so promotions are picked out by their title.
  for (const auto& n : recording->scheduled)
    if (n.title == "🔥 Diamonds sales! 💎") promos.push_back(n.body);
  EXPECT_EQ(promos, (std::vector<std::string>{"Up to +50\\%, Limited time only!"}));
}

TEST_F(NotificationManagerTest, TestNotificationEntersDebugModeAndLaterPlanningIsIgnored) {
  BootSlow();
  notifications->TestNotification(2);
  ASSERT_EQ(recording->scheduled.size(), 1u);
  EXPECT_EQ(recording->scheduled[0].body, "Test");
  EXPECT_EQ(recording->scheduled[0].fireTime, clock_->Now().AddMinutes(2));
  // A pause and an explicit reschedule each normally start by cancelling everything. The count
  // staying at 0 shows that neither ran, and the test notification survives.
  world.SetPaused(true);
  notifications->Reschedule();
  EXPECT_EQ(recording->cancelAllCount, 0);
  EXPECT_EQ(recording->scheduled.size(), 1u);
}

TEST_F(NotificationManagerTest, PlansOnceTheGameHasStartedAndOnPause) {
  Create();
  world.Tick(0.1);
  EXPECT_EQ(recording->cancelAllCount, 0);
  manager->Start();
  // Starting may plan by itself, so later counts are taken relative to this one. The first tick
  // after the start adds one planning, the second adds none, and a pause adds another.
  int atStart = recording->cancelAllCount;
  world.Tick(0.1);
  EXPECT_EQ(recording->cancelAllCount, atStart + 1);
  world.Tick(0.1);
  EXPECT_EQ(recording->cancelAllCount, atStart + 1);
  world.SetPaused(true);
  EXPECT_EQ(recording->cancelAllCount, atStart + 2);
  EXPECT_FALSE(recording->scheduled.empty());
}

}  // namespace

namespace {

// A date is reasonable when it is past, less than an hour ahead, or today strictly between 08:30
// and 21:30. The rows test the upper limit from noon, the calls after the loop the lower one.
TEST_F(NotificationManagerTest, ReasonableHours) {
  At(12);
  struct Case {
    DateTime date;
    bool reasonable;
  };
  const std::vector<Case> cases = {
      {DateTime(2026, 1, 1, 12, 59, 0), true},  // within the coming hour
      {DateTime(2026, 1, 1, 11, 0, 0), true},   // already past
      {DateTime(2026, 1, 1, 21, 29, 0), true},
      {DateTime(2026, 1, 1, 21, 30, 0), false},  // strictly before 21:30
      {DateTime(2026, 1, 2, 10, 0, 0), false},   // tomorrow, more than an hour ahead
  };
  for (const Case& c : cases)
    EXPECT_EQ(notifications->IsReasonableHour(c.date), c.reasonable) << c.date.ToString();
  At(8);
  EXPECT_TRUE(notifications->IsReasonableHour(DateTime(2026, 1, 1, 8, 40, 0)));
  // From 06:00 both dates are over two hours ahead, so the coming-hour exception does not apply
  // and 08:30 itself is shown to be excluded.
  At(6);
  EXPECT_FALSE(notifications->IsReasonableHour(DateTime(2026, 1, 1, 8, 30, 0)));
  EXPECT_TRUE(notifications->IsReasonableHour(DateTime(2026, 1, 1, 8, 31, 0)));
}

TEST_F(NotificationManagerTest, ARandomReminderAvoidsRepeatingTheLastOneWhileItsDateIsPast) {
  BootSlow();
  // Fills the pool, and must come before the draws are queued, since planning makes draws of its
  // own and would use them up.
  notifications->ProcessNotificationScheduling(false);
  const auto& pool = notifications->Pool();
  // The redraw has to land on a different entry, so index 0 and the last index must not be the
  // same.
  ASSERT_GE(pool.size(), 2u);
  // A day after the last entry's date, which makes that entry past when planned for this time.
  const DateTime later = pool.back().first.AddDays(1);
  int last = static_cast<int>(pool.size()) - 1;
  random_->QueueInt(last);
  EXPECT_EQ(notifications->GetRandomNotif(later), pool[static_cast<size_t>(last)].second);
  // The same entry is drawn again: it is past and repeats the last text, so draw once more.
  random_->QueueInt(last);
  // Used by the second attempt, after the first draw has been rejected as a repeat.
  random_->QueueInt(0);
  EXPECT_EQ(notifications->GetRandomNotif(later), pool[0].second);
  // Planned before the entry's date, the repeat is allowed.
  random_->QueueInt(0);
  // The previous call returned this same text, yet no further draw is made, because the entry's
  // date still lies a day ahead of the planned time.
  EXPECT_EQ(notifications->GetRandomNotif(pool[0].first.AddDays(-1)), pool[0].second);
}

TEST_F(NotificationManagerTest, ADueNotificationReachesTheDesktopServiceOverTheBus) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << "dbus-daemon did not start";
  RecordingNotificationServer server(bus.Address(), /*markup=*/true, /*silent=*/false);
  ASSERT_TRUE(server.Ready());
  auto files = std::make_shared<platform::Files>(DataDir(), PI_SOURCE_DIR "/assets");
  auto desktop = std::make_shared<platform::DesktopNotifications>(files);
  desktop->SetPresenter(std::make_shared<platform::BusNotificationPresenter>(
      platform::BusNotificationPresenter::Options{bus.Address(), "Printer Idle",
                                                  "/opt/game/icon_small.png", 5}));
  // Takes the place of the fixture's recording service before the boot, so the planning at start
  // already goes to the desktop service.
  platform::ScopedService<platform::Notifications> installed(desktop);
  Boot();
  world.Tick(0);  // the planning at start
  // Due at the current fake time, so a tick can deliver it without the clock moving.
  const DateTime due = clock_->Now();
  notifications->ScheduleNotification("Sale <now> & later|Up to +50\\% <b>", due);
  // The call arrives over a real bus in real time, so the limit uses the steady clock. The fake
  // clock stands still and would never end the wait.
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (server.Calls().empty() && std::chrono::steady_clock::now() < giveUp) {
    world.Tick(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  auto calls = server.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].appName, "Printer Idle");
  EXPECT_EQ(calls[0].appIcon, "/opt/game/icon_small.png");
  // The summary is passed on as plain text, while the body has its angle brackets escaped because
  // this server announces markup support.
  EXPECT_EQ(calls[0].summary, "Sale <now> & later");
  EXPECT_EQ(calls[0].body, "Up to +50\\% &lt;b&gt;");
  // It repeats daily: still planned, a day later.
  int found = 0;
  for (const auto& n : desktop->Scheduled()) {
    if (n.title != "Sale <now> & later") continue;
    ++found;
    EXPECT_EQ(n.fireTime, due.AddDays(1));
  }
  // Exactly one entry: delivery moves the daily notification on and does not leave a second copy
  // behind.
  EXPECT_EQ(found, 1);
}

}  // namespace

namespace {

TEST_F(NotificationManagerTest, TheLotteryDelayRunsFromTheLastClaim) {
  BootSlow();
  // The setting is in hours and the delay in seconds.
  const float cooldown = manager->EconomySettings.CooldownClaimHardCurrencyHours * 3600;
  struct Case {
    const char* name;
    double claimedHoursAgo;
    float expected;
  };
  // The delay is the cooldown minus the time since the claim. It is not cut off at 0 for an old
  // claim, so 100 hours subtract the full 360000 s, whereas a claim stamped in the future gives 0.
  const std::vector<Case> cases = {
      {"just claimed", 0, cooldown},
      {"two hours ago", 2, cooldown - 7200},
      {"long ago", 100, cooldown - 360000},
      {"stamped two hours ahead of now", -2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager->Save->LastClaimHardCurrencyDate = clock_->Now().AddHours(-c.claimedHoursAgo);
    EXPECT_FLOAT_EQ(notifications->NextLotteryClaimDelay(), c.expected);
  }
  // Trusted time, when known, is the now the delay runs to.
  struct Trusted : TrustedTimePort {
    // Registers itself as the process-wide time source while it lives, and the destructor
    // withdraws it so that later tests use the device clock again.
    Trusted() { SetInstance(this); }
    ~Trusted() override { Clear(this); }
    std::optional<DateTime> Now() const override { return now; }
    DateTime now;
  } trusted;
  // Three hours ahead of the device clock, while the claim is stamped with device time. Reading
  // the device clock would give the full cooldown, so the result tells which clock was used.
  trusted.now = clock_->Now().AddHours(3);
  manager->Save->LastClaimHardCurrencyDate = clock_->Now();
  EXPECT_FLOAT_EQ(notifications->NextLotteryClaimDelay(), cooldown - 3 * 3600);
}

}  // namespace
