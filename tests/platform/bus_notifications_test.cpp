// Desktop notifications over a private D-Bus daemon with a recording notification server.
// These tests need dbus-daemon: without it they fail.
#include "platform/notifications.h"

#include "platform/engine/log.h"
#include "platform/private_bus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using platform::BusNotificationPresenter;
using platform::LocalNotification;

LocalNotification Note(std::string title, std::string body) {
  LocalNotification n;
  n.channelId = "channel_id";
  n.title = std::move(title);
  n.body = std::move(body);
  n.smallIcon = "icon_small";
  return n;
}

// The reply limit defaults to 5 seconds; the test of a silent server shortens it so that the
// timeout falls well within PollUntil's own 5 seconds.
BusNotificationPresenter::Options On(const PrivateBus& bus, double replySeconds = 5) {
  return {bus.Address(), "Printer Idle", "/opt/game/icon_small.png", replySeconds};
}

// Polls like the frame loop (each Poll returns at once) until [done], for at most 5 s.
bool PollUntil(BusNotificationPresenter& presenter, const std::function<bool()>& done) {
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The condition is tested before the first Poll, so one that already holds returns without
  // polling. Callers put the result in an assertion, since running out of time only yields false.
  while (!done() && std::chrono::steady_clock::now() < giveUp) {
    presenter.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Asked once more because the last Poll may have met the condition just as the time ran out.
  return done();
}

size_t Warnings(const engine::LogCapture& log) {
  size_t n = 0;
  // The comparison adds 1 for a warning and 0 for a line of another level.
  for (const auto& l : log.Lines()) n += l.level == engine::LogLevel::Warning;
  return n;
}

TEST(BusNotifications, ADueNotificationArrivesWithAppNameTitleBodyAndIcon) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << "dbus-daemon did not start";
  RecordingNotificationServer server(bus.Address(), /*markup=*/true, /*silent=*/false);
  // The server has to be on the bus before the first Show; with nobody there the call ends in
  // ServiceUnknown, as a later test expects.
  ASSERT_TRUE(server.Ready());
  BusNotificationPresenter presenter(On(bus));
  engine::LogCapture log;
  presenter.Show(Note("Factory <b>", "Fish & chips <i>now</i>"));
  presenter.Show(Note("Second", "plain"));
  ASSERT_TRUE(PollUntil(presenter, [&] { return server.Calls().size() == 2; }));
  auto calls = server.Calls();
  EXPECT_EQ(calls[0].appName, "Printer Idle");
  EXPECT_EQ(calls[0].appIcon, "/opt/game/icon_small.png");
  EXPECT_EQ(calls[0].summary, "Factory <b>");  // the title is never markup
  // This server announces markup, so the body's special characters are escaped to show as typed:
  // "&" becomes "&amp;" and "<i>" becomes "&lt;i&gt;".
  EXPECT_EQ(calls[0].body, "Fish &amp; chips &lt;i&gt;now&lt;/i&gt;");
  EXPECT_EQ(calls[0].urgency, 1);
  EXPECT_EQ(calls[1].body, "plain");
  // Two notifications cost one capability request: the answer for the first also serves the
  // second.
  EXPECT_EQ(server.CapabilityRequests(), 1);
  // The server records a call before its reply has reached the presenter, so more polling is
  // needed until nothing is outstanding.
  EXPECT_TRUE(PollUntil(presenter, [&] { return presenter.Outstanding() == 0; }));
  EXPECT_EQ(Warnings(log), 0u);
}

TEST(BusNotifications, ABodyStaysAsWrittenWhenTheServerTakesNoMarkup) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << "dbus-daemon did not start";
  RecordingNotificationServer server(bus.Address(), /*markup=*/false, /*silent=*/false);
  ASSERT_TRUE(server.Ready());
  BusNotificationPresenter presenter(On(bus));
  presenter.Show(Note("T", "a & b <c>"));
  ASSERT_TRUE(PollUntil(presenter, [&] { return server.Calls().size() == 1; }));
  EXPECT_EQ(server.Calls()[0].body, "a & b <c>");
}

TEST(BusNotifications, NoServiceOnTheBusWarnsOnce) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << "dbus-daemon did not start";
  BusNotificationPresenter presenter(On(bus));
  engine::LogCapture log;
  presenter.Show(Note("T", "one"));
  presenter.Show(Note("T", "two"));
  // Waiting for both conditions lets the second notification fail too before the warnings are
  // counted; stopping at the first warning could miss a repeated one.
  ASSERT_TRUE(PollUntil(presenter, [&] { return presenter.Outstanding() == 0 && Warnings(log); }));
  ASSERT_EQ(Warnings(log), 1u);
  EXPECT_TRUE(
      log.Contains("Desktop notifications: notification not shown: "
                   "org.freedesktop.DBus.Error.ServiceUnknown"));
}

TEST(BusNotifications, AServerThatNeverAnswersTimesOutWithAWarningAndShowNeverWaits) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << "dbus-daemon did not start";
  RecordingNotificationServer server(bus.Address(), true, /*silent=*/true);
  ASSERT_TRUE(server.Ready());
  // With 0.3 seconds as the limit, the unanswered call ends as a NoReply error, which the
  // presenter reports as a warning.
  BusNotificationPresenter presenter(On(bus, 0.3));
  engine::LogCapture log;
  presenter.Show(Note("T", "one"));
  presenter.Poll();
  // Show and Poll came back with the question still out.
  EXPECT_EQ(presenter.Outstanding(), 1);
  EXPECT_EQ(Warnings(log), 0u);
  ASSERT_TRUE(PollUntil(presenter, [&] { return Warnings(log) > 0; }));
  EXPECT_TRUE(
      log.Contains("Desktop notifications: notification not shown: "
                   "org.freedesktop.DBus.Error.NoReply"))
      << log.Lines().back().text;
}

TEST(BusNotifications, NoBusWarnsOnceAndKeepsGoing) {
  // No daemon is started here: the socket path does not exist, so connecting fails and there is no
  // reply to wait for. One warning covers both notifications.
  BusNotificationPresenter presenter({"unix:path=/nonexistent/pi-bus", "Printer Idle", "", 5});
  engine::LogCapture log;
  presenter.Show(Note("T", "one"));
  presenter.Show(Note("T", "two"));
  presenter.Poll();
  // An assertion that stops the test, because the next line reads the first log entry.
  ASSERT_EQ(Warnings(log), 1u);
  EXPECT_NE(log.Lines()[0].text.find("Desktop notifications: no session bus"), std::string::npos);
}

TEST(BusNotifications, EscapeMarkupWritesTheThreeEntities) {
  // An entity already in the text is escaped again, "&amp;" to "&amp;amp;", so it shows exactly as
  // written. Single quotes and the multi-byte emoji pass through unchanged.
  EXPECT_EQ(BusNotificationPresenter::EscapeMarkup("<a href='x'>&amp;</a> 💎"),
            "&lt;a href='x'&gt;&amp;amp;&lt;/a&gt; 💎");
}

}  // namespace
