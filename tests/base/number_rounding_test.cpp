#include <cfenv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "base/rounding.h"

namespace {

struct WholeCase {
  double value;
  double expected;
};

TEST(RoundHalfEven, TiesGoToTheEvenNeighbourOthersToTheNearest) {
  const WholeCase cases[] = {
      {12.5, 12.0},
      {13.5, 14.0},
      {0.5, 0.0},
      {1.5, 2.0},
      {2.5, 2.0},
      {-2.5, -2.0},
      {-3.5, -4.0},
      {2.6, 3.0},
      {2.4, 2.0},
      {-2.6, -3.0},
      {999.5, 1000.0},
      // Just below a tie: a floor(x + 0.5) rounding would wrongly give 1 here.
      {0.49999999999999994, 0.0},
      // Odd whole numbers where a double has no fraction bits left stay as they are.
      {4503599627370497.0, 4503599627370497.0},
      {1e300, 1e300},
  };
  for (const WholeCase& c : cases) {
    EXPECT_EQ(base::RoundHalfEven(c.value), c.expected) << c.value;
  }
}

TEST(RoundHalfEven, NonFiniteValuesComeBackUnchanged) {
  EXPECT_TRUE(std::isnan(base::RoundHalfEven(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(base::RoundHalfEven(HUGE_VAL), HUGE_VAL);
  EXPECT_EQ(base::RoundHalfEven(-HUGE_VAL), -HUGE_VAL);
}

TEST(RoundHalfEven, DoesNotDependOnTheRoundingMode) {
  // volatile keeps the compiler from folding the calls under the default mode.
  volatile double tie = 12.5, negativeTie = -13.5, below = 2.4, above = 2.6;
  const int saved = std::fegetround();
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    std::fesetround(mode);
    EXPECT_EQ(base::RoundHalfEven(tie), 12.0) << mode;
    EXPECT_EQ(base::RoundHalfEven(negativeTie), -14.0) << mode;
    EXPECT_EQ(base::RoundHalfEven(below), 2.0) << mode;
    EXPECT_EQ(base::RoundHalfEven(above), 3.0) << mode;
  }
  std::fesetround(saved);
}

struct DecimalsCase {
  double value;
  int decimals;
  double expected;
};

TEST(RoundHalfEven, ToDecimalsScalesRoundsAndScalesBack) {
  const DecimalsCase cases[] = {
      {1.25, 1, 1.2},
      {1.35, 1, 1.4},
      {0.125, 2, 0.12},
      {0.375, 2, 0.38},
      {-1.25, 1, -1.2},
      {12.5, 0, 12.0},
      {999.96, 1, 1000.0},
      // The tie is judged after scaling: 1.005 × 100 falls just below 100.5, 2.675 × 100 on it.
      {1.005, 2, 1.0},
      {2.675, 2, 2.68},
      {1.23456789, 4, 1.2346},
      // Too large to carry a fraction at this scale: unchanged.
      {1e17 + 16, 2, 1e17 + 16},
  };
  for (const DecimalsCase& c : cases) {
    EXPECT_EQ(base::RoundHalfEven(c.value, c.decimals), c.expected)
        << c.value << " to " << c.decimals;
  }
}

TEST(RoundHalfEven, RejectsDecimalsOutsideZeroToFifteen) {
  EXPECT_THROW(base::RoundHalfEven(1.0, -1), std::out_of_range);
  EXPECT_THROW(base::RoundHalfEven(1.0, 16), std::out_of_range);
  EXPECT_EQ(base::RoundHalfEven(0.5, 15), 0.5);
}

TEST(RoundHalfEven, FloatOverloadRoundsTiesToEven) {
  EXPECT_EQ(base::RoundHalfEven(2.5f), 2.0f);
  EXPECT_EQ(base::RoundHalfEven(3.5f), 4.0f);
  EXPECT_EQ(base::RoundHalfEven(-0.75f), -1.0f);
}

}  // namespace
