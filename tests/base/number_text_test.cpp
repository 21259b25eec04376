/*
 * Checks how numbers become text in a fixed notation. FormatDouble and FormatFloat round to 15 and
 * 7 significant digits, FormatRoundTrip keeps as many as are needed to read the same value back,
 * and FormatWholeDigits avoids exponents. The random test passes the writer's text to
 * TryParseDouble, so a change in either one can break it.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "base/comma_locale.h"
#include "base/invariant_parse.h"
#include "base/number_text.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct DoubleCase {
  double value;
  const char* text;
};

TEST(FormatDouble, WritesFifteenSignificantDigitsInTheGeneralLayout) {
  // Plain digits are used from 0.0001 up to below 1E+15, and an exponent of at least two digits
  // outside that range. Negative zero loses its sign here, unlike in FormatRoundTrip.
  const DoubleCase cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-1.5, "-1.5"},
      {1234.5, "1234.5"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {123456789012345.6, "123456789012346"},
      {1e14, "100000000000000"},
      {999999999999999.0, "999999999999999"},
      // The exponent is chosen after rounding: this rounds up to a 16-digit whole number.
      {999999999999999.9, "1E+15"},
      {1e15, "1E+15"},
      {1.5e300, "1.5E+300"},
      {-2.5e20, "-2.5E+20"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.00001, "1E-05"},
      {1e-300, "1E-300"},
      {std::numeric_limits<double>::max(), "1.79769313486232E+308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {kNaN, "NaN"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
  };
  for (const DoubleCase& c : cases) EXPECT_EQ(base::FormatDouble(c.value), c.text) << c.text;
}

TEST(FormatDouble, TakesTheRequestedDigitsWhenAsked) {
  // Three digits cannot cover the four whole digits of 1234.5678, so an exponent appears. With
  // four they can, and the value rounds to 1235.
  EXPECT_EQ(base::FormatGeneral(1234.5678, 3), "1.23E+03");
  EXPECT_EQ(base::FormatGeneral(1234.5678, 4), "1235");
  EXPECT_EQ(base::FormatGeneral(0.000123456, 2), "0.00012");
  // Seventeen digits show the binary error of 0.1 + 0.2 that the usual fifteen round away.
  EXPECT_EQ(base::FormatGeneral(0.1 + 0.2, 17), "0.30000000000000004");
  EXPECT_THROW(base::FormatGeneral(1.0, 0), std::out_of_range);
  EXPECT_THROW(base::FormatGeneral(1.0, 41), std::out_of_range);
}

struct FloatCase {
  float value;
  const char* text;
};

TEST(FormatFloat, WritesSevenSignificantDigits) {
  // 1234567 just fits into seven digits; 1e7 needs eight and switches to an exponent. 16777216 has
  // eight as well and is rounded to 1.677722E+07.
  const FloatCase cases[] = {
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.3333333"},
      {3.14159265f, "3.141593"},
      {1234567.0f, "1234567"},
      {1e7f, "1E+07"},
      {16777216.0f, "1.677722E+07"},
      {-0.00001f, "-1E-05"},
      {-0.0f, "0"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<float>::infinity(), "-Infinity"},
  };
  for (const FloatCase& c : cases) EXPECT_EQ(base::FormatFloat(c.value), c.text) << c.text;
}

TEST(FormatRoundTrip, WritesTheShortestTextThatReadsBack) {
  // The shortest text can be shorter than fifteen digits, as with 5E-324, or longer, as with
  // 123456789012345.6. The sign of -0 is kept because it has to read back too.
  const DoubleCase cases[] = {
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {123456789012345.6, "123456789012345.6"},
      {1e15, "1E+15"},
      {1e23, "1E+23"},
      {1.5e300, "1.5E+300"},
      {0.00001, "1E-05"},
      {std::numeric_limits<double>::denorm_min(), "5E-324"},
      {-0.0, "-0"},
      {kNaN, "NaN"},
  };
  for (const DoubleCase& c : cases) EXPECT_EQ(base::FormatRoundTrip(c.value), c.text) << c.text;

  // Floats need their own function: 0.1f widened to a double is about 0.100000001490116, so its
  // shortest double text would not be 0.1.
  EXPECT_EQ(base::FormatRoundTripFloat(0.1f), "0.1");
  EXPECT_EQ(base::FormatRoundTripFloat(16777216.0f), "1.6777216E+07");
  EXPECT_EQ(base::FormatRoundTripFloat(1e7f), "1E+07");
}

TEST(FormatRoundTrip, EveryDoubleReadsBackBitForBit) {
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = random();
    double value;
    // Random bits taken as a double reach the whole range of exponents, both signs and subnormals,
    // which evenly spread values would hardly touch.
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    std::optional<double> back = base::TryParseDouble(base::FormatRoundTrip(value));
    ASSERT_TRUE(back.has_value()) << base::FormatRoundTrip(value);
    // Compares bytes because == would accept 0.0 in place of -0.0.
    ASSERT_EQ(std::memcmp(&*back, &value, sizeof value), 0) << base::FormatRoundTrip(value);
  }
}

TEST(FormatWholeDigits, WritesPlainDigitsWithoutAnExponent) {
  EXPECT_EQ(base::FormatWholeDigits(1234567.0, 15), "1234567");
  // Only fifteen digits are significant and zeros fill the rest: 123456789012346 followed by 000.
  EXPECT_EQ(base::FormatWholeDigits(1.2345678901234568e17, 15), "123456789012346000");
  EXPECT_EQ(base::FormatWholeDigits(1e21, 15), "1000000000000000000000");
  // The fraction is cut off, not rounded, so -1234.9 gives -1234 and 0.9 gives 0. A negative value
  // that is cut to zero loses its minus sign.
  EXPECT_EQ(base::FormatWholeDigits(-1234.9, 15), "-1234");
  EXPECT_EQ(base::FormatWholeDigits(0.9, 15), "0");
  EXPECT_EQ(base::FormatWholeDigits(-0.5, 15), "0");
  EXPECT_EQ(base::FormatWholeDigits(kInf, 15), "Infinity");
  EXPECT_EQ(base::FormatWholeDigits(kNaN, 15), "NaN");
}

TEST(NumberText, IgnoresTheProcessLocale) {
  // Only the separator is at stake: under this locale snprintf would write 1.5 as "1,5", which the
  // parser refuses.
  CommaDecimalLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma could be set up";
  EXPECT_EQ(base::FormatDouble(1.5), "1.5");
  EXPECT_EQ(base::FormatFloat(0.25f), "0.25");
  EXPECT_EQ(base::FormatRoundTrip(1.5e-7), "1.5E-07");
  EXPECT_EQ(base::FormatWholeDigits(1234.5, 15), "1234");
}

}  // namespace
