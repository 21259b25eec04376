/*
 * Exercises the desktop notification service on a temporary directory. The schedule is stored
 * through Files, so a second service built on the same Files object behaves like the first one
 * after a restart. Due notes leave the schedule either through TakeDue, which is given the time,
 * or through Poll, which reads the installed clock and hands them to a presenter. The clock is a
 * fake one, so the tests do not wait for real time.
 */
#include "platform/notifications.h"

#include "platform/engine/log.h"
#include "platform_test_util.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using base::DateTime;
using base::DateTimeKind;
using base::TimeSpan;
using platform::DesktopNotifications;
using platform::Files;
using platform::LocalNotification;

// Body, fire time and repeat vary; the other fields are fixed, so tests can compare icon, colour
// and title after storing. Without a repeat the interval stays empty and the note fires once.
LocalNotification Note(std::string body, DateTime fire, std::optional<TimeSpan> repeat = {}) {
  LocalNotification n;
  n.channelId = "channel_id";
  n.title = "Printer Idle";
  n.body = std::move(body);
  n.fireTime = fire;
  n.smallIcon = "icon_small";
  n.color = {10, 20, 30, 255};
  n.repeatInterval = repeat;
  return n;
}

const DateTime kNoon(2026, 12, 22, 12, 0, 0, DateTimeKind::Utc);

TEST(DesktopNotifications, ScheduleSurvivesARestartInFireOrder) {
  platform_test::TempDir dir;
  auto files = std::make_shared<Files>(dir.path(), dir.path());
  {
    DesktopNotifications n(files);
    n.RegisterChannel(
        {"channel_id", "Printer", "Gameplay", platform::NotificationImportance::High});
    n.Schedule(Note("later", kNoon.AddHours(5), TimeSpan(24, 0, 0)));
    // Scheduled second but due first, which shows that the list is ordered by fire time and not by
    // insertion. The extra ticks make the equality below fail if storing rounds the time.
    n.Schedule(Note("sooner", kNoon.AddHours(1).AddTicks(1234567)));
  }
  DesktopNotifications again(files);
  auto scheduled = again.Scheduled();
  ASSERT_EQ(scheduled.size(), 2u);
  EXPECT_EQ(scheduled[0].body, "sooner");
  EXPECT_EQ(scheduled[0].fireTime, kNoon.AddHours(1).AddTicks(1234567));
  EXPECT_EQ(scheduled[0].color, (platform::NotificationColor{10, 20, 30, 255}));
  EXPECT_EQ(scheduled[1].repeatInterval, TimeSpan(24, 0, 0));
  EXPECT_EQ(scheduled[1].smallIcon, "icon_small");
  ASSERT_EQ(again.Channels().size(), 1u);
  EXPECT_EQ(again.Channels()[0].importance, platform::NotificationImportance::High);
  // New ids never collide with the ones read back.
  int id = again.Schedule(Note("third", kNoon));
  EXPECT_GT(id, std::max(scheduled[0].id, scheduled[1].id));

  again.CancelAll();
  // A new service on the same files shows that the cancellation was stored, not just applied in
  // memory.
  EXPECT_TRUE(DesktopNotifications(files).Scheduled().empty());
}

TEST(DesktopNotifications, DueNotificationsAreTakenAndRepeatsMoveOn) {
  platform_test::TempDir dir;
  DesktopNotifications n(std::make_shared<Files>(dir.path(), dir.path()));
  n.Schedule(Note("once", kNoon));
  // Counted from noon, the repeats fall at -50, -26, -2 and +22 hours, so one take has to move the
  // note straight to +22.
  n.Schedule(Note("daily", kNoon.AddHours(-50), TimeSpan(24, 0, 0)));
  n.Schedule(Note("future", kNoon.AddMinutes(1)));
  auto due = n.TakeDue(kNoon);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0].body, "daily");
  EXPECT_EQ(due[1].body, "once");
  auto left = n.Scheduled();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].body, "future");
  // Missed repeats are not fired in a burst: the next one is the first after now.
  EXPECT_EQ(left[1].body, "daily");
  EXPECT_EQ(left[1].fireTime, kNoon.AddHours(22));
  // The first take removed the single note and moved the daily one past noon, so a second take at
  // the same moment finds nothing.
  EXPECT_TRUE(n.TakeDue(kNoon).empty());
}

// Keeps copies of the notes it is shown, so a test can tell a presented note from one that merely
// left the schedule.
struct RecordingPresenter : platform::NotificationPresenter {
  void Show(const LocalNotification& n) override { shown.push_back(n); }
  void Poll() override { ++polls; }
  std::vector<LocalNotification> shown;
  int polls = 0;
};

TEST(DesktopNotifications, PollShowsDueNotificationsThroughThePresenter) {
  platform_test::TempDir dir;
  auto clock = std::make_shared<platform::FakeClock>(kNoon.AddMinutes(-1));
  // Poll takes its time from this installed clock: one minute before noon at first, then exactly
  // the fire time after 60 seconds, which already counts as due.
  platform::ScopedService<platform::Clock> installed(clock);
  DesktopNotifications n(std::make_shared<Files>(dir.path(), dir.path()));
  auto presenter = std::make_shared<RecordingPresenter>();
  n.SetPresenter(presenter);
  // The leading dash and the shell syntax must reach the presenter unchanged.
  n.Schedule(Note("-Come back; $(reboot)", kNoon));
  n.Poll();
  EXPECT_EQ(n.Scheduled().size(), 1u);  // not due yet
  EXPECT_TRUE(presenter->shown.empty());
  clock->AdvanceSeconds(60);
  n.Poll();
  EXPECT_TRUE(n.Scheduled().empty());
  ASSERT_EQ(presenter->shown.size(), 1u);
  EXPECT_EQ(presenter->shown[0].title, "Printer Idle");
  EXPECT_EQ(presenter->shown[0].body, "-Come back; $(reboot)");
  // The presenter is polled on both calls, also on the first one, when nothing was due.
  EXPECT_EQ(presenter->polls, 2);
}

TEST(DesktopNotifications, TheDefaultPresenterWritesLogLines) {
  platform_test::TempDir dir;
  auto clock = std::make_shared<platform::FakeClock>(kNoon);
  platform::ScopedService<platform::Clock> installed(clock);
  DesktopNotifications n(std::make_shared<Files>(dir.path(), dir.path()));
  n.Schedule(Note("Come back", kNoon));
  engine::LogCapture log;
  n.Poll();
  EXPECT_TRUE(log.Contains("Notification: Printer Idle | Come back"));
}

TEST(DesktopNotifications, ABatchOfChangesIsStoredOnceAtItsEnd) {
  platform_test::TempDir dir;
  auto files = std::make_shared<Files>(dir.path(), dir.path());
  DesktopNotifications n(files);
  // Until EndChanges the cancel and both schedules stay in memory, so no file appears in between.
  n.BeginChanges();
  n.CancelAll();
  n.Schedule(Note("first", kNoon));
  n.Schedule(Note("second", kNoon.AddHours(1)));
  EXPECT_FALSE(files->DataExists(DesktopNotifications::kFileName));
  n.EndChanges();
  ASSERT_TRUE(files->DataExists(DesktopNotifications::kFileName));
  EXPECT_EQ(DesktopNotifications(files).Scheduled().size(), 2u);
}

TEST(DesktopNotifications, UnreadableScheduleStartsEmptyWithAWarning) {
  platform_test::TempDir dir;
  auto files = std::make_shared<Files>(dir.path(), dir.path());
  files->WriteData(DesktopNotifications::kFileName, "{not json");
  engine::LogCapture log;
  DesktopNotifications n(files);
  EXPECT_TRUE(n.Scheduled().empty());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
  // Searching with rfind at position 0 tests for a prefix; the reason that follows it is left
  // open.
  EXPECT_EQ(log.Lines()[0].text.rfind("Notification schedule unreadable, starting empty: ", 0), 0u);
}

}  // namespace
