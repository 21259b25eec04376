// Gain rates measured in 10-second buckets.
#include "economy/gain_collector.h"
#include "economy/game_time.h"
#include "economy_test_support.h"

namespace {

class GainCollectorTest : public ::testing::Test {
 protected:
  GainCollectorTest() { GameTime::Reset(); }
  static void Advance(double seconds) { GameTime::Instance().Advance(seconds); }
};

TEST_F(GainCollectorTest, TheFirstReadStartsTheClockAndReportsZero) {
  GainCollector c(false);
  Advance(100);
  EXPECT_EQ(c.GetAverage(), HugeNumber());
  Advance(9);
  c.Add(HugeNumber(500));
  EXPECT_EQ(c.GetAverage(), HugeNumber());  // the bucket is still filling
  Advance(1);
  EXPECT_TRUE(Near(c.GetAverage(), 50, 1e-6));
}

TEST_F(GainCollectorTest, ASteadyGainReadsAsItsRate) {
  GainCollector c(false);
  c.GetAverage();
  for (int s = 0; s < 70; ++s) {
    c.Add(HugeNumber(100));
    Advance(1);
  }
  EXPECT_TRUE(Near(c.GetAverage(), 100, 1e-6)) << c.GetAverage();
  // A long silence empties the whole ring at once.
  Advance(500);
  EXPECT_EQ(c.GetAverage(), HugeNumber());
}

TEST_F(GainCollectorTest, AResetSeedsTheRateAndDriftsAway) {
  GainCollector c(false);
  c.Reset(HugeNumber(50));
  struct Step {
    double at;  // seconds after the reset
    double average;
  } steps[] = {{0, 50},  {9.9, 50},        {19.9, 50},      {20, 37.5}, {30, 30},
               {40, 25}, {50, 16.6666667}, {60, 8.3333333}, {70, 0},    {95, 0}};
  double now = 0;
  for (const Step& s : steps) {
    Advance(s.at - now);
    now = s.at;
    EXPECT_TRUE(Near(c.GetAverage(), s.average, 1e-5)) << "at " << s.at << ": " << c.GetAverage();
  }
}

TEST_F(GainCollectorTest, AScaledCollectorFollowsGameTime) {
  GainCollector nominal(true), actual(false);
  nominal.GetAverage();
  actual.GetAverage();
  GameTime::Instance().SetTimeScale(2);
  for (int s = 0; s < 5; ++s) {  // 5 real seconds are 10 game seconds
    nominal.Add(HugeNumber(100));
    actual.Add(HugeNumber(100));
    Advance(1);
  }
  EXPECT_TRUE(Near(nominal.GetAverage(), 50));   // one full bucket of 500 over 10 game seconds
  EXPECT_EQ(actual.GetAverage(), HugeNumber());  // the real-time bucket is not complete yet
}

}  // namespace
