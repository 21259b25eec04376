#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "bignum/huge_power_cache.h"

namespace {

TEST(HugePowerCache, PowerMultipliesStepByStep) {
  struct Case {
    double val;
    int power;
    HugeNumber expected;
  } const cases[] = {
      {1.5, 0, 1},
      {1.5, 1, 1.5},
      {1.5, 2, 2.25},
      {5, 3, 125},
      {1000, 2, HugeNumber(1, 2)},
      {2, -3, 1},  // a negative power runs no step
      {0.5, 3, 0.125},
      {10, 7, HugeNumber(10, 2)},
  };
  for (const Case& c : cases) {
    HugeNumber power = HugePowerCache::Power(c.val, c.power);
    EXPECT_DOUBLE_EQ(power.mantis, c.expected.mantis) << c.val << "^" << c.power;
    EXPECT_EQ(power.exponent, c.expected.exponent) << c.val << "^" << c.power;
  }
}

TEST(HugePowerCache, PowerGoesFarBeyondTheRangeOfADouble) {
  // 1.15^5000 ≈ 10^303.5; 1.15^20000 ≈ 10^1214 does not fit a double at all.
  for (int power : {300, 5000, 20000}) {
    HugeNumber value = HugePowerCache::Power(1.15, power);
    double log10 = 3.0 * static_cast<double>(value.exponent) + std::log10(value.mantis);
    EXPECT_NEAR(log10, power * std::log10(1.15), 1e-9 * power) << power;
    EXPECT_GE(value.mantis, 1.0);
    EXPECT_LT(value.mantis, 1000.0);
  }
}

TEST(HugePowerCache, RemembersEachPairOnceAndReturnsTheStoredValue) {
  const std::size_t before = HugePowerCache::CachedCount();
  HugeNumber first = HugePowerCache::Power(1.0625, 37);
  EXPECT_EQ(HugePowerCache::CachedCount(), before + 1);
  HugeNumber second = HugePowerCache::Power(1.0625, 37);
  EXPECT_EQ(HugePowerCache::CachedCount(), before + 1);
  EXPECT_EQ(second.mantis, first.mantis);
  EXPECT_EQ(second.exponent, first.exponent);

  // Another power of the same base, and the same power of another base, are new entries.
  HugePowerCache::Power(1.0625, 38);
  HugePowerCache::Power(1.0626, 37);
  EXPECT_EQ(HugePowerCache::CachedCount(), before + 3);

  // Power 0 never touches the cache; negative powers are stored like any other.
  HugePowerCache::Power(1.0625, 0);
  EXPECT_EQ(HugePowerCache::CachedCount(), before + 3);
  EXPECT_EQ(HugePowerCache::Power(1.0625, -4), HugeNumber(1));
  EXPECT_EQ(HugePowerCache::CachedCount(), before + 4);
}

TEST(HugePowerCache, NaNAndSignedZeroBasesDoNotGrowTheCacheOnEveryCall) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::size_t before = HugePowerCache::CachedCount();
  EXPECT_TRUE(std::isnan(HugePowerCache::Power(nan, 3).mantis));
  EXPECT_TRUE(std::isnan(HugePowerCache::Power(nan, 3).mantis));
  EXPECT_EQ(HugePowerCache::Power(0.0, 2), HugeNumber(0));
  EXPECT_EQ(HugePowerCache::Power(-0.0, 2), HugeNumber(0));
  EXPECT_EQ(HugePowerCache::CachedCount(), before + 2);
}

TEST(HugePowerCache, IntegralSumsThePowersBetweenBothEnds) {
  struct Case {
    double val;
    int from, to;
    HugeNumber expected;
  } const cases[] = {
      {2, 0, 3, 15},  // 1 + 2 + 4 + 8
      {2, 2, 3, 12},
      {2, 3, 3, 8},
      {2, 3, 2, 0},  // empty range
      {2, 0, -1, 0},
      {2, -5, 3, 15},  // a negative start counts from 0
      {1.5, 0, 0, 1},
      {1000, 0, 2, HugeNumber(1.001001, 2)},
      {10, 4, 6, HugeNumber(1.11, 2)},
  };
  for (const Case& c : cases) {
    HugeNumber sum = HugePowerCache::Integral(c.val, c.from, c.to);
    EXPECT_DOUBLE_EQ(sum.mantis, c.expected.mantis) << c.val << " " << c.from << ".." << c.to;
    EXPECT_EQ(sum.exponent, c.expected.exponent) << c.val << " " << c.from << ".." << c.to;
  }
}

TEST(HugePowerCache, IntegralCachesNothing) {
  const std::size_t before = HugePowerCache::CachedCount();
  HugePowerCache::Integral(1.0777, 0, 50);
  EXPECT_EQ(HugePowerCache::CachedCount(), before);
}

}  // namespace

TEST(HugePowerCache, LargePowersAreComputedInClosedFormCloseToTheStepwiseProduct) {
  // Compare the closed form against a product computed here, one step at a time.
  struct Case {
    double val;
    int power;
  } const cases[] = {{1.5, 5000}, {1.07, 20000}, {0.999, 5000}, {2, 4097}, {-1.5, 4099}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.val << "^" << c.power);
    HugeNumber stepwise(1.0);
    for (int i = 0; i < c.power; ++i) stepwise = stepwise * HugeNumber(c.val);
    HugeNumber closed = HugePowerCache::Power(c.val, c.power);
    EXPECT_EQ(closed.exponent, stepwise.exponent);
    EXPECT_NEAR(closed.mantis, stepwise.mantis, 1e-9 * std::abs(stepwise.mantis));
  }
}

TEST(HugePowerCache, PowersOfBillionsAndLongSumsTakeNoLoopOfThatLength) {
  // 1.5^1e9 has 1e9 x log1000(1.5) thousands; a loop per level would take seconds here.
  HugeNumber big = HugePowerCache::Power(1.5, 1000000000);
  EXPECT_EQ(big.exponent, static_cast<std::uint64_t>(1e9 * std::log(1.5) / std::log(1000.0)));
  EXPECT_GE(big.mantis, 1);
  EXPECT_LT(big.mantis, 1000);
  HugeNumber sum = HugePowerCache::Integral(1.5, 0, 2147483646);
  // The sum of a growing series is its last term x r / (r - 1) = 3 x the last term.
  HugeNumber last = HugePowerCache::Power(1.5, 2147483646);
  EXPECT_EQ(sum.exponent, (last * HugeNumber(3)).exponent);
  EXPECT_NEAR(sum.Ratio(last * HugeNumber(3)), 1.0, 1e-6);
  EXPECT_EQ(HugePowerCache::Integral(1, 0, 9999), HugeNumber(10000));
  EXPECT_NEAR(HugePowerCache::Integral(0.5, 0, 9999).ToLossyDouble(), 2.0, 1e-9);
}
