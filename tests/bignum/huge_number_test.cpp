/*
 * Checks the numeric side of HugeNumber, a value equal to mantis times 1000 to the power of
 * exponent: normalising, arithmetic, comparing, rounding and converting to plain numbers. Tables
 * of inputs and expected fields are walked in a loop, and a failing row reports itself by label or
 * printed value while the rows after it still run. ExpectFields compares both fields, so a result
 * with the right size but the wrong split between mantissa and exponent fails too. Raw builds
 * states that skip normalisation. Infinity and NaN appear throughout, because each operation has
 * to finish and give a defined answer for them.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "bignum/huge_number.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The exact fields of a value, for tables.
struct Fields {
  double mantis;
  std::uint64_t exponent;
};

// The mantissa may differ by up to 4 units in the last place, since it comes out of floating-point
// steps, while the exponent must match exactly. A NaN mantissa can't be checked here because NaN
// compares unequal to itself, so NaN cases use std::isnan instead. Equal infinities do pass.
void ExpectFields(HugeNumber actual, Fields expected, const char* label) {
  EXPECT_DOUBLE_EQ(actual.mantis, expected.mantis) << label << " gave " << actual;
  EXPECT_EQ(actual.exponent, expected.exponent) << label << " gave " << actual;
}

// Assigns the fields after default construction, so no constructor normalises them. That lets a
// test hand Reduce or a conversion exactly the pair it names.
HugeNumber Raw(double mantis, std::uint64_t exponent) {
  HugeNumber value;
  value.mantis = mantis;
  value.exponent = exponent;
  return value;
}

// In normal form the mantissa's magnitude stays below 1000, and it is at least 1 whenever the
// exponent is above 0. At exponent 0 smaller fractions are allowed, because there is no lower
// exponent to shift to. Zero takes exponent 0. For example 0.000002 at exponent 2 becomes 0.002 at
// 1 and then 2 at 0.
TEST(HugeNumberNormalForm, ConstructionAndSetNormalise) {
  struct Case {
    double mantis;
    std::uint64_t exponent;
    Fields expected;
  } const cases[] = {
      {1000, 0, {1, 1}},
      {999.999, 0, {999.999, 0}},
      {0.001, 0, {0.001, 0}},
      {0.5, 2, {500, 1}},
      {0, 7, {0, 0}},
      {1e6, 0, {1, 2}},
      {1234567, 0, {1.234567, 2}},
      {-1500, 0, {-1.5, 1}},  // the sign does not change how a value is normalised
      {-0.5, 1, {-500, 0}},
      {0.000002, 2, {2, 0}},        // shifts down twice and lands at exponent 0
      {0.0000005, 1, {0.0005, 0}},  // stops at exponent 0 with a fraction
      {1e30, 0, {1, 10}},
      {999.9999, 3, {999.9999, 3}},
  };
  for (const Case& c : cases) {
    HugeNumber set;
    set.Set(c.mantis, c.exponent);
    ExpectFields(set, c.expected, "Set(m, e)");
    ExpectFields(HugeNumber(c.mantis, c.exponent), c.expected, "HugeNumber(m, e)");
    // The forms that take a single double have no exponent argument, so only rows starting at
    // exponent 0 describe the same value for them.
    if (c.exponent == 0) {
      ExpectFields(HugeNumber(c.mantis), c.expected, "HugeNumber(double)");
      HugeNumber fromDouble;
      fromDouble.Set(c.mantis);
      ExpectFields(fromDouble, c.expected, "Set(double)");
    }
  }
  ExpectFields(HugeNumber(), {0, 0}, "default");
  HugeNumber fromInt = 2500;  // integers reach the type through the implicit conversion
  ExpectFields(fromInt, {2.5, 1}, "from int");
}

// Shifting by 1000 never brings infinity or NaN into the normal range, so a loop that waited for
// that would not end. Reduce therefore has to leave both fields of such a value as they are.
TEST(HugeNumberNormalForm, ReduceNeverHangsAndLeavesNonFiniteValuesUnchanged) {
  struct Case {
    double mantis;
    std::uint64_t exponent;
  } const nonFinite[] = {{kInf, 0}, {-kInf, 0}, {kInf, 5}, {kNaN, 0}, {kNaN, 3}};
  for (const Case& c : nonFinite) {
    HugeNumber value = Raw(c.mantis, c.exponent);
    value.Reduce();
    EXPECT_EQ(value.exponent, c.exponent) << c.mantis;
    if (std::isnan(c.mantis)) {
      EXPECT_TRUE(std::isnan(value.mantis));
    } else {
      EXPECT_EQ(value.mantis, c.mantis);
    }
  }
  ExpectFields(HugeNumber(kInf), {kInf, 0}, "HugeNumber(infinity)");

  // Huge exponents with a zero or tiny mantissa end at once instead of looping per exponent.
  ExpectFields(HugeNumber(0.0, UINT64_MAX), {0, 0}, "zero at the largest exponent");
  // The smallest positive double is about 4.94e-324. It takes 108 multiplications by 1000 to reach
  // about 4.94, the first value not below 1, so the exponent drops by exactly 108 and is still far
  // from 0.
  HugeNumber tiny(std::numeric_limits<double>::denorm_min(), UINT64_MAX);
  EXPECT_GE(std::fabs(tiny.mantis), 1.0);
  EXPECT_LT(std::fabs(tiny.mantis), 1000.0);
  EXPECT_EQ(tiny.exponent, UINT64_MAX - 108);
}

// One row of the arithmetic table. The result is already computed when the table is initialised,
// so the operators run there and the loop only compares. The label is what tells a reader which
// expression failed.
struct ArithmeticCase {
  const char* label;
  HugeNumber result;
  Fields expected;
};

TEST(HugeNumberArithmetic, ResultsAcrossExponentsAreInNormalForm) {
  const HugeNumber k1(1, 1), m1(1, 2);
  const ArithmeticCase cases[] = {
      {"1m + 1 keeps the 1", m1 + 1, {1.000001, 2}},
      {"1A + 1 (six thousands apart)", HugeNumber(1, 6) + 1, {1, 6}},
      {"1 + 1m (larger on the right)", HugeNumber(1) + m1, {1.000001, 2}},
      {"999 + 1 carries", HugeNumber(999) + 1, {1, 1}},
      {"500 + 1.5k", HugeNumber(500) + HugeNumber(1.5, 1), {2, 1}},
      {"0 + 0", HugeNumber() + HugeNumber(), {0, 0}},
      {"2k - 1k", HugeNumber(2, 1) - k1, {1, 1}},
      {"1.5k - 1k shifts down", HugeNumber(1.5, 1) - k1, {500, 0}},
      {"5k - 5k", HugeNumber(5, 1) - HugeNumber(5, 1), {0, 0}},
      {"1m - 1", m1 - 1, {999.999, 1}},
      {"1 - 0.25", HugeNumber(1) - 0.25, {0.75, 0}},
      {"1A - 1 is below the precision", HugeNumber(1, 6) - 1, {1, 6}},
      {"2k * 3k", HugeNumber(2, 1) * HugeNumber(3, 1), {6, 2}},
      {"500 * 500", HugeNumber(500) * 500, {250, 1}},
      {"1k * 0", k1 * 0, {0, 0}},
      {"0.001 * 1k", HugeNumber(0.001) * k1, {1, 0}},
      {"1.5 * 2", HugeNumber(1.5) * 2, {3, 0}},
      {"1 / 1k", HugeNumber(1) / k1, {0.001, 0}},
      {"1m / 2", m1 / 2, {500, 1}},
      {"1m / 1k", m1 / k1, {1, 1}},
      {"6m / 2k", HugeNumber(6, 2) / HugeNumber(2, 1), {3, 1}},
      {"1k / 1m", k1 / m1, {0.001, 0}},
      {"1k / 2m", k1 / HugeNumber(2, 2), {0.0005, 0}},
      {"500k / 2m (mantissa shifts first)", HugeNumber(500, 1) / HugeNumber(2, 2), {0.25, 0}},
      {"1 / 3", HugeNumber(1) / 3, {1.0 / 3.0, 0}},
  };
  for (const ArithmeticCase& c : cases) ExpectFields(c.result, c.expected, c.label);

  // 10^300 + 1: the 1 lies a hundred thousands below and the value comes back bit for bit.
  const HugeNumber googolCubed(1e300);
  // EXPECT_EQ goes through the exact operator== here, so even a change in the last bit of the
  // mantissa would fail. The second line puts the small operand on the left, where the larger
  // exponent has to be found on the right.
  EXPECT_EQ(googolCubed + 1, googolCubed);
  EXPECT_EQ(1 + googolCubed, googolCubed);
}

TEST(HugeNumberArithmetic, MethodAndOperatorFormsAgreeAndLeaveOperandsAlone) {
  const HugeNumber a(1.5, 2), b(250, 1);
  // Taken before the method calls, so the last comparison shows that Add, Sub, Multiply and
  // Divivde return a new value and do not write into the object they are called on.
  HugeNumber aCopy = a;
  EXPECT_EQ(a.Add(b), a + b);
  EXPECT_EQ(a.Sub(b), a - b);
  EXPECT_EQ(a.Multiply(b), a * b);
  EXPECT_EQ(a.Divivde(b), a / b);
  EXPECT_EQ(aCopy, a);

  // Each compound assignment works on the result of the one before, so the order matters: 100 +
  // 900 is 1k, times 2000 is 2m, divided by 4 is 500k, minus 499k is 1k.
  HugeNumber running = 100;
  running += 900;
  EXPECT_EQ(running, HugeNumber(1, 1));
  running *= 2000;
  EXPECT_EQ(running, HugeNumber(2, 2));
  running /= 4;
  EXPECT_EQ(running, HugeNumber(500, 1));
  running -= HugeNumber(499, 1);
  EXPECT_EQ(running, HugeNumber(1, 1));
  // A plain number on the left converts too.
  EXPECT_EQ(1000 + HugeNumber(1, 1), HugeNumber(2, 1));
}

TEST(HugeNumberArithmetic, DivisionByZeroGivesANonFiniteMantissaWithoutHanging) {
  HugeNumber byZero = HugeNumber(5) / HugeNumber();
  EXPECT_TRUE(std::isinf(byZero.mantis));
  EXPECT_EQ(byZero.exponent, 0u);
  EXPECT_TRUE(std::isinf((HugeNumber(5, 1) / 0).mantis));
  // The exponents are subtracted as usual, 1 - 0, and the infinite mantissa then stays
  // unnormalised, so the exponent remains 1.
  EXPECT_EQ((HugeNumber(5, 1) / 0).exponent, 1u);
  EXPECT_TRUE(std::isnan((HugeNumber() / HugeNumber()).mantis));
  // The non-finite value carries on through further arithmetic like a double would.
  EXPECT_TRUE(std::isinf((byZero + HugeNumber(1, 3)).mantis));
}

// The quotient comes back as a plain double, so only the difference between the exponents counts.
// For 500 against 1k the common exponent is 0 and the division is 500 / 1000 = 0.5. At exponent 40
// on both sides the thousands cancel and 7.5 / 2.5 is left. With 200 thousands between them the
// true ratio is 10^-600 or 10^600, outside the range of a double.
TEST(HugeNumberArithmetic, RatioAlignsOnTheSmallerExponent) {
  EXPECT_DOUBLE_EQ(HugeNumber(1, 1).Ratio(HugeNumber(2, 1)), 0.5);
  EXPECT_DOUBLE_EQ(HugeNumber(500).Ratio(HugeNumber(1, 1)), 0.5);
  EXPECT_DOUBLE_EQ(HugeNumber(1, 2).Ratio(HugeNumber(1, 1)), 1000.0);
  EXPECT_DOUBLE_EQ(HugeNumber(7.5, 40).Ratio(HugeNumber(2.5, 40)), 3.0);
  EXPECT_EQ(HugeNumber().Ratio(HugeNumber(3, 2)), 0.0);
  // Far apart: the ratio flushes to 0 (or infinity) instead of failing.
  EXPECT_EQ(HugeNumber(1).Ratio(HugeNumber(1, 200)), 0.0);
  EXPECT_EQ(HugeNumber(1, 200).Ratio(HugeNumber(1)), kInf);
}

// One pair of operands with the answer expected from each operator. The columns are written out
// separately so that an operator which disagrees with the others is caught. The last column is the
// exact CompareTo result, -1, 0 or 1, not just its sign.
struct CompareCase {
  HugeNumber a, b;
  bool less, lessEqual, greater, greaterEqual, equal;
  int compare;
};

TEST(HugeNumberCompare, LooksAtTheSignThenTheExponentBeforeTheMantissa) {
  const CompareCase cases[] = {
      // a, b, <, <=, >, >=, ==, CompareTo
      {999, HugeNumber(1, 1), true, true, false, false, false, -1},
      {HugeNumber(1, 1), 999.9, false, false, true, true, false, 1},
      {HugeNumber(2, 1), HugeNumber(2, 1), false, true, false, true, true, 0},
      {HugeNumber(1.5, 1), HugeNumber(1.5, 1), false, true, false, true, true, 0},
      {HugeNumber(), HugeNumber(), false, true, false, true, true, 0},
      {0.5, 1, true, true, false, false, false, -1},
      {HugeNumber(999.9, 5), HugeNumber(1, 6), true, true, false, false, false, -1},
      {HugeNumber(1, 2), HugeNumber(1.0000001, 2), true, true, false, false, false, -1},
      // Exact equality: no tolerance.
      {0.1 + 0.2, 0.3, false, false, true, true, false, 1},
      // Negative values order as the numbers they stand for: the sign decides first, and among
      // negative values the larger exponent is the smaller value.
      {-5, 3, true, true, false, false, false, -1},
      {HugeNumber(-1, 1), 5, true, true, false, false, false, -1},
      {HugeNumber(-1, 1), HugeNumber(), true, true, false, false, false, -1},
      {HugeNumber(-632.6, 5), HugeNumber(-1, 1), true, true, false, false, false, -1},
      {HugeNumber(-2, 1), HugeNumber(-1.5, 1), true, true, false, false, false, -1},
      {-0.5, HugeNumber(-3, 2), false, false, true, true, false, 1},
      {HugeNumber(-7, 3), HugeNumber(-7, 3), false, true, false, true, true, 0},
      {HugeNumber(2, 4), HugeNumber(-9, 9), false, false, true, true, false, 1},
  };
  for (const CompareCase& c : cases) {
    // Adds both operands to the message of any check that fails in this pass, since the checks
    // themselves only print true or false.
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    EXPECT_EQ(c.a < c.b, c.less);
    EXPECT_EQ(c.a <= c.b, c.lessEqual);
    EXPECT_EQ(c.a > c.b, c.greater);
    EXPECT_EQ(c.a >= c.b, c.greaterEqual);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
    EXPECT_EQ(c.a.CompareTo(c.b), c.compare);
    // Swapping the operands has to flip the sign, so each row also covers the reverse order
    // without a second entry.
    EXPECT_EQ(c.b.CompareTo(c.a), -c.compare);
  }
}

// The other operands differ in sign and exponent on purpose. A comparison that settles on one of
// those before looking at the mantissa could answer true for NaN, and zero, negative, large and
// NaN partners reach those different paths. Both operand orders are tried.
TEST(HugeNumberCompare, ANaNMantissaIsUnorderedForTheOperators) {
  const HugeNumber nan(std::nan(""));
  for (HugeNumber other : {HugeNumber(), HugeNumber(5), HugeNumber(-5), HugeNumber(1, 3), nan}) {
    SCOPED_TRACE(testing::Message() << other);
    EXPECT_FALSE(nan < other);
    EXPECT_FALSE(nan <= other);
    EXPECT_FALSE(nan > other);
    EXPECT_FALSE(nan >= other);
    EXPECT_FALSE(other < nan);
    EXPECT_FALSE(other >= nan);
  }
}

TEST(HugeNumberRound, HalfToEvenOnOneDecimalAboveExponentZeroAndWholeAtZero) {
  struct Case {
    HugeNumber value;
    Fields rounded;
  } const cases[] = {
      {12.5, {12, 0}},
      {13.5, {14, 0}},
      {12.4999, {12, 0}},
      {-12.5, {-12, 0}},
      {0.4, {0, 0}},
      {999.5, {1, 1}},  // rounds up to 1000 and carries
      {HugeNumber(1.25, 1), {1.2, 1}},
      {HugeNumber(1.35, 1), {1.4, 1}},
      {HugeNumber(1.26, 1), {1.3, 1}},
      {HugeNumber(999.96, 1), {1, 2}},
      {HugeNumber(123.45678, 9), {123.5, 9}},
  };
  // The table is const and Round works in place, so a copy is used. It also lets c.value serve as
  // the reference after Rounded, which must return the result and leave its object alone.
  for (const Case& c : cases) {
    HugeNumber value = c.value;
    ExpectFields(value.Rounded(), c.rounded, "Rounded");
    EXPECT_EQ(value, c.value) << "Rounded must not change the value";
    value.Round();
    ExpectFields(value, c.rounded, "Round");
  }
}

// Unlike Round, this drops the decimal above exponent 0 as well: 2.5k becomes 2k, with the half
// going to the even digit. The result is normalised again, so 999.6k first becomes 1000k and then
// 1m.
TEST(HugeNumberRound, NoDecimalRoundsTheMantissaToAWholeNumberAtAnyExponent) {
  struct Case {
    HugeNumber value;
    Fields rounded;
  } const cases[] = {
      {HugeNumber(1.5, 1), {2, 1}},
      {HugeNumber(2.5, 1), {2, 1}},
      {HugeNumber(999.6, 1), {1, 2}},
      {HugeNumber(4.4, 3), {4, 3}},
      {0.5, {0, 0}},
      {7.5, {8, 0}},
  };
  for (const Case& c : cases) {
    HugeNumber value = c.value;
    value.RoundNoDecimal();
    ExpectFields(value, c.rounded, "RoundNoDecimal");
  }
}

TEST(HugeNumberConvert, LossyDoubleMultipliesOncePerExponent) {
  EXPECT_EQ(HugeNumber(1.5, 3).ToLossyDouble(), 1.5e9);
  EXPECT_EQ(HugeNumber(0.25).ToLossyDouble(), 0.25);
  EXPECT_DOUBLE_EQ(HugeNumber(1, 102).ToLossyDouble(), 1e306);
  // 1 at exponent 103 stands for 10^309, above the largest double of about 1.8 x 10^308, so the
  // product overflows to infinity. Exponent 102 gives 10^306 and still fits.
  EXPECT_EQ(HugeNumber(1, 103).ToLossyDouble(), kInf);
  // Gives up as soon as nothing can change, even at the largest exponent.
  EXPECT_EQ(HugeNumber(1, UINT64_MAX).ToLossyDouble(), kInf);
  EXPECT_TRUE(std::isnan(Raw(kNaN, UINT64_MAX).ToLossyDouble()));
}

// A 64-bit signed integer ends near 9.223 x 10^18. So 9.2 at exponent 6 still converts exactly,
// while 1 at exponent 7, or 10^21, is held at the limit of its sign. NaN has no nearest integer
// and gives 0.
TEST(HugeNumberConvert, LossyLongRoundsHalfToEvenAndSaturates) {
  struct Case {
    HugeNumber value;
    std::int64_t expected;
  } const cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {HugeNumber(1.5, 1), 1500},
      {HugeNumber(9.2, 6), 9200000000000000000},
      {HugeNumber(1, 7), INT64_MAX},
      {HugeNumber(-1, 7), INT64_MIN},
      {Raw(kNaN, 0), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.ToLossyLong(), c.expected) << c.value;
}

}  // namespace
