#include "platform/clock.h"
#include "platform/random.h"
#include "platform/reachability.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using base::DateTime;
using base::DateTimeKind;
using base::TimeSpan;
using platform::FakeClock;
using platform::Random;

// The destructor clears the override instead of restoring an earlier one, so nested zones would
// not stack.
class FixedZone {
 public:
  explicit FixedZone(TimeSpan offset) { DateTime::SetLocalOffsetOverride(offset); }
  ~FixedZone() { DateTime::SetLocalOffsetOverride(std::nullopt); }
};

TEST(Clock, FakeClockMovesOnlyWhenTold) {
  FixedZone zone(TimeSpan(1, 0, 0));
  FakeClock clock(DateTime(2026, 12, 22, 23, 30, 0, DateTimeKind::Utc));
  EXPECT_EQ(clock.UtcNow().Kind(), DateTimeKind::Utc);
  EXPECT_EQ(clock.Now().Kind(), DateTimeKind::Local);
  // 23:30 UTC plus the one-hour offset crosses midnight into the 23rd.
  EXPECT_EQ(clock.Now(), DateTime(2026, 12, 23, 0, 30, 0));
  clock.AdvanceSeconds(90.5);
  EXPECT_EQ(clock.UtcNow(), DateTime(2026, 12, 22, 23, 31, 30, 500));
  EXPECT_EQ(clock.TickCount(), 90'500);
  // The player turns the device clock back: dates move, elapsed time does not.
  clock.Set(DateTime(2020, 1, 1, 0, 0, 0, DateTimeKind::Utc));
  EXPECT_EQ(clock.UtcNow().Year(), 2020);
  EXPECT_EQ(clock.TickCount(), 90'500);
  EXPECT_THROW(clock.Advance(TimeSpan(-1)), std::invalid_argument);
}

TEST(Clock, SystemClockIsInstalledByDefaultAndCanBeReplaced) {
  platform::SystemClock system;
  EXPECT_EQ(system.UtcNow().Kind(), DateTimeKind::Utc);
  EXPECT_GT(system.UtcNow().Year(), 2000);
  int64_t t0 = system.TickCount();
  EXPECT_GE(system.TickCount(), t0);
  {
    auto fake = std::make_shared<FakeClock>(DateTime(2030, 5, 1, 0, 0, 0, DateTimeKind::Utc));
    platform::ScopedService<platform::Clock> installed(fake);
    EXPECT_EQ(platform::Clock::Instance().UtcNow().Year(), 2030);
  }
  // Leaving the block uninstalls the fake, so the year no longer comes from it.
  EXPECT_NE(platform::Clock::Instance().UtcNow().Year(), 2030);
}

TEST(Random, SameSeedSameSequenceAndReseedRestarts) {
  Random a(42), b(42), c(43);
  std::vector<uint64_t> first;
  for (int i = 0; i < 5; ++i) first.push_back(a.NextUInt64());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b.NextUInt64(), first[i]);
  EXPECT_NE(c.NextUInt64(), first[0]);
  a.Reseed(42);
  EXPECT_EQ(a.NextUInt64(), first[0]);
}

TEST(Random, RangesKeepTheirBounds) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int n = r.Range(0, 9);
    ASSERT_GE(n, 0);
    ASSERT_LT(n, 9);
    seen.insert(n);
    float f = r.Range(9.5f, 13.0f);
    ASSERT_GE(f, 9.5f);
    ASSERT_LE(f, 13.0f);
    double d = r.NextDouble();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
  }
  EXPECT_EQ(seen.size(), 9u);  // every value of [0, 9) comes up
  EXPECT_EQ(r.Range(5, 5), 5);
  // An empty or reversed range yields its lower bound.
  EXPECT_EQ(r.Range(5, 2), 5);
  EXPECT_EQ(r.Range(-3, -2), -3);
  EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
  // The width of this range, 2^32 - 1, does not fit in an int.
  int big = r.Range(INT32_MIN, INT32_MAX);
  EXPECT_LT(big, INT32_MAX);
}

TEST(Random, ScriptedDrawsComeFirstThenTheSeededSequence) {
  platform::ScriptedRandom r(1);
  r.QueueInt(4);
  r.QueueFraction(0.5);
  r.QueueFraction(1.0);
  EXPECT_EQ(r.Range(0, 99999), 4);
  // A fraction is scaled into the range: 0.1 + 0.5 * (0.3 - 0.1) = 0.2.
  EXPECT_FLOAT_EQ(r.Range(0.1f, 0.3f), 0.2f);
  EXPECT_DOUBLE_EQ(r.Range(9.5, 13.0), 13.0);
  Random plain(1);
  // Matching a fresh generator's first draw shows that the queued values took nothing from the
  // seeded sequence.
  EXPECT_EQ(r.Range(0, 1000), plain.Range(0, 1000));
}

TEST(Reachability, OnlineUnlessToldOtherwise) {
  platform::Reachability net;
  EXPECT_TRUE(net.IsReachable());
  net.SetOnline(false);
  EXPECT_EQ(net.Current(), platform::NetworkReachability::NotReachable);
  EXPECT_FALSE(net.IsReachable());
  net.Set(platform::NetworkReachability::ViaCarrierDataNetwork);
  EXPECT_TRUE(net.IsReachable());
}

}  // namespace
