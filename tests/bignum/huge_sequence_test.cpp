/*
 * Checks two series that hold a level and its CurrentValue: HugeSequence, which grows
 * geometrically with a linear part and an offset, and HugeSequencePolynomial, which is quadratic
 * in the level. Next moves one level up and SetLevel moves to any level, so the tests compare the
 * value after each move with one worked out by hand. Since the objects keep their position, the
 * order of the calls within a test matters.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "bignum/huge_sequence.h"
#include "bignum/huge_sequence_polynomial.h"

namespace {

TEST(HugeSequence, StepsGeometricPlusLinearPlusOffset) {
  HugeSequence sequence(10, 2, 1, 5);
  EXPECT_EQ(sequence.level, 0);
  EXPECT_EQ(sequence.CurrentValue, HugeNumber(15));
  const HugeNumber expected[] = {26, 47, 88, 169};  // 10·2^n + 5 + n
  for (int n = 1; n <= 4; ++n) {
    sequence.Next();
    EXPECT_EQ(sequence.level, n);
    EXPECT_EQ(sequence.CurrentValue, expected[n - 1]) << "level " << n;
  }
}

// One object goes through all the rows, so each starts where the last one ended. Going from 2 to 1
// restarts at 0 and takes one step, 3 to 3 changes nothing, and a negative target ends at level 0.
TEST(HugeSequence, SetLevelMovesForwardOrRestartsFromZero) {
  HugeSequence sequence(10, 2, 1, 5);
  struct Step {
    int target;
    int level;
    HugeNumber value;
  } const steps[] = {
      {2, 2, 47}, {1, 1, 26}, {3, 3, 88}, {3, 3, 88}, {0, 0, 15}, {4, 4, 169}, {-2, 0, 15},
  };
  for (const Step& step : steps) {
    sequence.SetLevel(step.target);
    EXPECT_EQ(sequence.level, step.level) << "target " << step.target;
    EXPECT_EQ(sequence.CurrentValue, step.value) << "target " << step.target;
  }
}

TEST(HugeSequence, ValuesAreRoundedAndCopiesKeepTheirOwnPosition) {
  HugeSequence sequence(HugeNumber(1.25, 1), 1.5, 0, 0);
  EXPECT_EQ(sequence.CurrentValue, HugeNumber(1.2, 1));  // 1.25k rounds half to even
  sequence.Next();
  EXPECT_EQ(sequence.CurrentValue, HugeNumber(1.9, 1));  // 1.875k
  HugeSequence copy = sequence;
  sequence.SetLevel(5);
  EXPECT_EQ(copy.level, 1);
  EXPECT_EQ(copy.CurrentValue, HugeNumber(1.9, 1));
  copy.Next();
  EXPECT_EQ(copy.CurrentValue, HugeNumber(2.8, 1));  // 2.8125k

  HugeSequence zero;
  zero.SetLevel(3);
  EXPECT_EQ(zero.CurrentValue, HugeNumber());
}

// The arguments are the factors of n², n and 1, so level 3 is 9 + 6 + 3 = 18.
TEST(HugeSequencePolynomial, StepsAQuadraticRoundingOnlyTheStart) {
  HugeSequencePolynomial series(1, 2, 3);
  const HugeNumber expected[] = {3, 6, 11, 18};
  EXPECT_EQ(series.CurrentValue, expected[0]);
  for (int level = 1; level <= 3; ++level) {
    series.Next();
    EXPECT_EQ(series.level, level);
    EXPECT_EQ(series.CurrentValue, expected[level]) << "level " << level;
  }

  HugeSequencePolynomial half(0, 0, 12.5);
  EXPECT_EQ(half.CurrentValue, HugeNumber(12));  // level 0 is rounded
  half.Next();
  EXPECT_EQ(half.CurrentValue, HugeNumber(12.5));  // later levels are not
  half.SetLevel(0);
  EXPECT_EQ(half.CurrentValue, HugeNumber(12));
}

TEST(HugeSequencePolynomial, SetLevelAndSums) {
  HugeSequencePolynomial series(1, 2, 3);
  series.SetLevel(3);
  EXPECT_EQ(series.CurrentValue, HugeNumber(18));
  series.SetLevel(1);
  EXPECT_EQ(series.level, 1);
  EXPECT_EQ(series.CurrentValue, HugeNumber(6));

  EXPECT_EQ(series.GetSum(2), HugeNumber(20));  // 3 + 6 + 11
  EXPECT_EQ(series.GetSum(0), HugeNumber(3));
  // A negative end leaves no level to add, so the sum is zero, while an end of 0 still includes
  // level 0.
  EXPECT_EQ(series.GetSum(-1), HugeNumber());
  EXPECT_EQ(series.GetSum(), HugeNumber(9));  // up to the current level 1
  EXPECT_EQ(series.GetValue(10), HugeNumber(123));

  HugeSequencePolynomial big(HugeNumber(2, 3), HugeNumber(1, 1), 0);
  HugeNumber value = big.GetValue(1000);  // 2b·10^6 + 1k·10^3
  // The terms are 2 x 10^15 and 10^6. At exponent 5 the second is only 0.000000001, and it must
  // survive the addition.
  EXPECT_DOUBLE_EQ(value.mantis, 2.000000001);
  EXPECT_EQ(value.exponent, 5u);
}

TEST(HugeSequencePolynomial, TheSquareIsA32BitProduct) {
  // With the other factors at zero, the value is the square itself. 46340 is the last level whose
  // square fits below 2^31.
  HugeSequencePolynomial square(1, 0, 0);
  EXPECT_EQ(square.GetValue(46340), HugeNumber(2147395600.0));
  // 46 341² = 2 147 488 281 wraps around to a negative 32-bit number.
  EXPECT_EQ(square.GetValue(46341), HugeNumber(2147488281.0 - 4294967296.0));
}

}  // namespace
