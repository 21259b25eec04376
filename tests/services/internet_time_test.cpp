// Trusted time against real HTTP servers on 127.0.0.1 that answer HEAD with chosen Date and
// Age headers, on a fake device clock and a scripted start index.
#include "services/internet_time.h"

#include "economy/economy_test_support.h"
#include "platform/clock.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/http_client.h"
#include "platform/random.h"
#include "platform/reachability.h"
#include "services/local_time_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using base::DateTime;
using base::DateTimeKind;
using base::TimeSpan;

// In whole seconds, because the HTTP date format carries no fractions. It lies 12:12:51 ahead of
// the fake device clock's start at 10:00:00, so device time cannot pass for server time.
const DateTime kServerUtc(2026, 12, 22, 22, 12, 51, DateTimeKind::Utc);

// Puts the component in a world where device time moves only through Frame or a direct clock
// change, while the network runs in real time. Settle bridges the two, which is why exact
// comparisons of times are possible.
class InternetTimeTest : public ::testing::Test {
 protected:
  InternetTimeTest() {
    // With local time one hour off UTC, confusing the two kinds gives a visible error. The
    // override is global, so the destructor must remove it for later tests.
    DateTime::SetLocalOffsetOverride(TimeSpan::FromHours(1));
    time = world.CreateObject("InternetTime")->AddComponent<InternetTime>();
    time->TimeoutSeconds = 0.5;
  }
  ~InternetTimeTest() override { DateTime::SetLocalOffsetOverride(std::nullopt); }

  // Frames of [seconds] each on the fake clock (ticks and wall clock together).
  void Frame(double seconds = 1.0 / 60) {
    // The clock moves before the tick, so the components see the new time in the same frame.
    clock->AdvanceSeconds(seconds);
    world.Tick(seconds);
  }
  // Lets the network answer: zero-length frames until no measurement runs (real time, at most
  // five seconds), so the fake clock stands still while the servers answer.
  void Settle() {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    world.Tick(0);
    while (time->Loading() && std::chrono::steady_clock::now() < giveUp) {
      // The HTTP client is not polled directly here; the tick that follows lets the finished
      // answers be taken in.
      http->WaitForActivity(20);
      world.Tick(0);
    }
    ASSERT_FALSE(time->Loading()) << "measurement did not finish";
  }
  std::vector<std::string> Warnings() const {
    std::vector<std::string> lines;
    for (const auto& l : log.Lines())
      if (l.level == engine::LogLevel::Warning) lines.push_back(l.text);
    return lines;
  }

  // The test keeps its own pointers to the fakes and hands the same objects to the service slots.
  // The slots are declared before the world, so its components are destroyed while the services
  // are still installed.
  std::shared_ptr<platform::FakeClock> clock =
      std::make_shared<platform::FakeClock>(DateTime(2026, 12, 22, 10, 0, 0, DateTimeKind::Utc));
  std::shared_ptr<platform::ScriptedRandom> random = std::make_shared<platform::ScriptedRandom>(3);
  std::shared_ptr<platform::CurlHttpClient> http = std::make_shared<platform::CurlHttpClient>();
  platform::ScopedService<platform::Clock> clockSlot{clock};
  platform::ScopedService<platform::Random> randomSlot{random};
  platform::ScopedService<platform::HttpClient> httpSlot{http};
  platform::ScopedService<platform::Reachability> reachSlot{
      std::make_shared<platform::Reachability>()};
  engine::LogCapture log;
  LocalTimeServer server;
  engine::World world;
  InternetTime* time = nullptr;
};

TEST_F(InternetTimeTest, BadSitesAreTriedInTurnAndTheFirstGoodOneWins) {
  server.Serve("/good", kServerUtc.ToRfc1123String());
  server.Serve("/later", DateTime(2026, 12, 23, 0, 0, 0, DateTimeKind::Utc).ToRfc1123String());
  server.ServeStatus("/broken", 500);
  server.Serve("/nodate", std::nullopt);
  server.Serve("/garbage", "yesterday at noon");
  server.Serve("/old", "Thu, 01 Jan 1970 00:00:00 GMT");
  server.Serve("/aged", kServerUtc.ToRfc1123String(), "abc");
  // Start at index 1: refused, 500, no Date, garbage → retry; then old, bad Age, good, later.
  time->Sources = {server.Url("/later"),  server.RefusedUrl(),    server.Url("/broken"),
                   server.Url("/nodate"), server.Url("/garbage"), server.Url("/old"),
                   server.Url("/aged"),   server.Url("/good")};
  // One start index for each measurement. From 1 the first asks indexes 1 to 4 and gives up after
  // four sites; from 5 the retry asks /old, /aged and /good. The /later entry at index 0 would
  // only follow after wrapping around.
  random->QueueInt(1);
  random->QueueInt(5);
  Frame();
  EXPECT_FALSE(time->Now());
  Settle();
  EXPECT_FALSE(time->Synched());
  std::vector<std::string> warnings = Warnings();
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_NE(warnings[0].find(server.RefusedUrl() + " failed: "), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("/broken failed: HTTP/1.1 500"), std::string::npos) << warnings[1];
  EXPECT_NE(warnings[2].find("/nodate failed: no Date header"), std::string::npos);
  EXPECT_NE(warnings[3].find("/garbage failed: malformed Date \"yesterday at noon\""),
            std::string::npos);

  // The retry waits four seconds of real time; nothing is asked before.
  for (int i = 0; i < 230; ++i) Frame();
  // 230 frames at 60 per second are about 3.83 s, just short of the retry.
  EXPECT_FALSE(time->Loading());
  // Stop at the frame that sends the retry, so the fake clock stands still until it is answered.
  for (int i = 0; i < 20 && !time->Loading(); ++i) Frame();
  // At most 20 more frames, up to about 4.17 s, must contain the retry.
  EXPECT_TRUE(time->Loading());
  Settle();
  ASSERT_TRUE(time->Synched());
  warnings = Warnings();
  // The four from the first round and two new ones; the site that succeeded adds none.
  ASSERT_EQ(warnings.size(), 6u);
  EXPECT_NE(warnings[4].find("/old failed: Date Thu, 01 Jan 1970 00:00:00 GMT lies before 2025"),
            std::string::npos)
      << warnings[4];
  EXPECT_NE(warnings[5].find("/aged failed: bad Age \"abc\""), std::string::npos);
  std::optional<DateTime> now = time->Now();
  ASSERT_TRUE(now);
  // Callers get local time, so the server's value has to be converted back before it is compared.
  EXPECT_EQ(now->Kind(), DateTimeKind::Local);
  EXPECT_EQ(now->ToUniversalTime(), kServerUtc);
  // The offset is server time minus device time at the moment of the answer. It can be compared
  // exactly because Settle did not move the fake clock.
  EXPECT_EQ(time->TicksOffset(), (kServerUtc - clock->UtcNow()).Ticks());
  // After a measurement the time runs on with the device's clock, without asking again.
  Frame(2);
  EXPECT_EQ(time->Now()->ToUniversalTime(), kServerUtc.AddSeconds(2));
}

TEST_F(InternetTimeTest, ATimeOutAndAnOutOfRangeAgeFailAndAPresentAgeIsAdded) {
  time->TimeoutSeconds = 0.2;
  // This site answers later than the 0.2 s limit, so the request has to be given up and the next
  // site tried.
  server.ServeSlow("/slow", kServerUtc.ToRfc1123String(), 600);
  // One second more than a day, which is 86400 seconds.
  server.Serve("/far", kServerUtc.ToRfc1123String(), "86401");
  server.Serve("/cached", kServerUtc.ToRfc1123String(), "120");
  time->Sources = {server.Url("/slow"), server.Url("/far"), server.Url("/cached")};
  random->QueueInt(0);
  Frame();
  Settle();
  ASSERT_TRUE(time->Synched());
  // The Age says how long a cache has held the answer, so it is added to the Date: 22:12:51 and
  // 120 seconds give 22:14:51.
  EXPECT_EQ(time->Now()->ToUniversalTime(), kServerUtc.AddSeconds(120));
  ASSERT_EQ(Warnings().size(), 2u);
  EXPECT_NE(Warnings()[0].find("/slow failed: Timeout was reached"), std::string::npos)
      << Warnings()[0];
  EXPECT_NE(Warnings()[1].find("/far failed: bad Age \"86401\""), std::string::npos);
}

TEST_F(InternetTimeTest, DatesAtTheEndOfTheRangeFail) {
  platform::HttpResponse response;
  // Marked as a successful response, so a refusal below can only come from the headers.
  response.ok = true;
  std::string reason;
  // The Date is valid by itself, but adding the 5 seconds would pass the last moment a DateTime
  // can hold. This must be reported as a reason and not overflow.
  response.headers = {{"Date", "Fri, 31 Dec 9999 23:59:59 GMT"}, {"Age", "5"}};
  EXPECT_FALSE(InternetTime::ReadServerTime(response, reason));
  EXPECT_EQ(reason, "Date out of range");
  // Header names match in any letter case, and blanks around the values are ignored.
  response.headers = {{"date", " Tue, 22 Dec 2026 22:12:51 GMT "}, {"AGE", " 0 "}};
  EXPECT_EQ(InternetTime::ReadServerTime(response, reason), kServerUtc);
  response.headers = {{"Date", "Tue, 22 Dec 2026 22:12:51 GMT"}, {"Age", "-1"}};
  EXPECT_FALSE(InternetTime::ReadServerTime(response, reason));
}

TEST_F(InternetTimeTest, ClockChangesWhileRunningDropTheMeasurementUntilMeasuredAgain) {
  server.Serve("/good", kServerUtc.ToRfc1123String());
  time->Sources = {server.Url("/good")};
  Frame();
  Settle();
  ASSERT_TRUE(time->Synched());
  // Forward and backward, since a check for only one direction would miss the other.
  for (double hours : {6.0, -6.0}) {
    SCOPED_TRACE(hours);
    Frame(10);
    // The true time just before the jump. Moving the device clock takes no real time, so the new
    // measurement must arrive at this same value.
    DateTime before = *time->Now();
    clock->Set(clock->UtcNow().AddHours(hours));
    // Absent from the moment the clock moved, and measuring again on the next frame.
    EXPECT_FALSE(time->Now());
    // A frame of zero length starts the new measurement without adding time to the comparison
    // below.
    Frame(0);
    EXPECT_TRUE(time->Loading());
    EXPECT_FALSE(time->Now());
    // The server has to move along with the 10 seconds that passed: it answers 22:13:01 in the
    // first round and 22:13:11 in the second.
    server.Serve("/good", before.ToUniversalTime().ToRfc1123String());
    Settle();
    ASSERT_TRUE(time->Now());
    EXPECT_EQ(*time->Now(), before);
  }
}

TEST_F(InternetTimeTest, ASleepWithTheTicksStandingStillMeasuresAgain) {
  server.Serve("/good", kServerUtc.ToRfc1123String());
  time->Sources = {server.Url("/good")};
  Frame();
  Settle();
  ASSERT_TRUE(time->Synched());
  // Small disagreements (a late frame, a clock nudged by a second) keep the measurement.
  clock->Set(clock->UtcNow().AddSeconds(4));
  Frame();
  // Four seconds of disagreement between wall clock and ticks are tolerated; the hour below is
  // not.
  EXPECT_TRUE(time->Synched());
  // Suspend: the wall clock jumps an hour, the monotonic ticks do not.
  clock->Set(clock->UtcNow().AddHours(1));
  Frame();
  EXPECT_FALSE(time->Synched());
  // The frame that drops the measurement also starts the next one.
  EXPECT_TRUE(time->Loading());
  Settle();
  EXPECT_TRUE(time->Synched());
}

TEST_F(InternetTimeTest, PauseAbortsTheMeasurementAndResumeMeasuresOnce) {
  server.ServeSlow("/slow", kServerUtc.ToRfc1123String(), 300);
  server.Serve("/good", kServerUtc.ToRfc1123String());
  time->Sources = {server.Url("/slow")};
  Frame();
  // Paused while the server is still answering.
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Waits until the server has really received the request. Pausing earlier could abort it before
  // it was sent, and the count of one at the end would not hold.
  while (server.Requests("/slow") == 0 && std::chrono::steady_clock::now() < giveUp) {
    http->WaitForActivity(5);
    world.Tick(0);
  }
  ASSERT_EQ(http->Pending(), 1u);
  world.SetPaused(true);
  EXPECT_EQ(http->Pending(), 0u);
  // The measurement still counts as running although its request is gone, so no time is offered
  // until the resume.
  EXPECT_TRUE(time->Loading());
  EXPECT_FALSE(time->Now());
  // The clock is moved while away; the answer comes from the new measurement only.
  clock->Set(clock->UtcNow().AddHours(-6));
  time->Sources = {server.Url("/good")};
  world.SetPaused(false);
  // Resuming sends the new request at once, without waiting for a frame.
  EXPECT_EQ(http->Pending(), 1u);
  time->RefreshTime();  // a second request while one runs is not sent
  EXPECT_EQ(http->Pending(), 1u);
  Settle();
  ASSERT_TRUE(time->Now());
  EXPECT_EQ(time->Now()->ToUniversalTime(), kServerUtc);
  // The aborted site is not asked again, and the extra RefreshTime call added nothing to the
  // other.
  EXPECT_EQ(server.Requests("/slow"), 1);
  EXPECT_EQ(server.Requests("/good"), 1);
}

TEST_F(InternetTimeTest, OfflineRetriesEveryFourSecondsWithoutAsking) {
  server.Serve("/good", kServerUtc.ToRfc1123String());
  time->Sources = {server.Url("/good")};
  platform::Reachability::Instance().SetOnline(false);
  // Nine seconds cover two retry intervals, and neither may send a request while offline.
  for (int i = 0; i < 60 * 9; ++i) Frame();
  EXPECT_FALSE(time->Loading());
  EXPECT_EQ(http->Pending(), 0u);
  platform::Reachability::Instance().SetOnline(true);
  // Four seconds are a full interval, so a retry falls into them wherever the last one happened.
  for (int i = 0; i < 60 * 4; ++i) Frame();
  // The local server may already have answered during these frames, so either state is right.
  EXPECT_TRUE(time->Loading() || time->Synched());
  Settle();
  EXPECT_TRUE(time->Synched());
  EXPECT_EQ(server.Requests("/good"), 1);
}

TEST_F(InternetTimeTest, NoSourcesWarnsOnceAndStaysAbsent) {
  time->Sources.clear();
  // Ten seconds would be enough for more than two retries, and RefreshTime asks once more, yet the
  // warning must appear only once.
  for (int i = 0; i < 60 * 10; ++i) Frame();
  time->RefreshTime();
  EXPECT_FALSE(time->Now());
  EXPECT_FALSE(time->Loading());
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_NE(Warnings()[0].find("no time source"), std::string::npos);
}

TEST_F(InternetTimeTest, IsTheEconomysTrustedClockWhileItLives) {
  EXPECT_EQ(TrustedTimePort::Instance(), time);
  // Both static pointers have to be cleared when the component goes, or the economy would keep
  // using a destroyed clock.
  world.Destroy(&time->Owner());
  Frame();
  EXPECT_EQ(TrustedTimePort::Instance(), nullptr);
  EXPECT_EQ(InternetTime::Instance(), nullptr);
}

TEST(InternetTimeSources, NineHttpsSitesWithOneAskedTwice) {
  const auto& sites = InternetTime::reputableSites;
  ASSERT_EQ(sites.size(), 9u);
  EXPECT_EQ(sites[3], sites[7]);
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test.
  for (const auto& s : sites) EXPECT_EQ(s.rfind("https://", 0), 0u) << s;
}

}  // namespace

namespace {

// Uses the economy fixture because the stamp is kept in the save.
class InstalledInternetTimeTest : public ManagerFixture {};

TEST_F(InstalledInternetTimeTest, TheFirstTrustedTimeAfterStartUpIsKeptForGood) {
  const DateTime first(2026, 12, 24, 10, 0, 0, DateTimeKind::Local);
  Boot();
  // A default DateTime means that no trusted time has been stamped yet.
  EXPECT_EQ(manager->Save->InstalledInternetTime, DateTime());
  InternetTime::StampInstalledTime(first);
  // Five hours later than the first stamp and ignored, because the field is already set.
  InternetTime::StampInstalledTime(first.AddHours(5));
  EXPECT_EQ(manager->Save->InstalledInternetTime, first);
}

}  // namespace
