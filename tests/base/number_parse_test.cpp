/*
 * Checks the reading of numbers from text in one fixed notation, with "." as the decimal separator
 * whatever the locale. The TryParse functions answer bad text with an empty optional, and the
 * Parse functions throw an error for it. The last test repeats a few reads under a comma locale
 * set up by CommaDecimalLocale.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "base/comma_locale.h"
#include "base/invariant_parse.h"

namespace {

struct DoubleCase {
  const char* text;
  double expected;
};

TEST(TryParseDouble, ReadsTheInvariantFloatingForms) {
  // "0e999999" is zero whatever its exponent, so it must not count as an overflow. The 4.9e-324
  // and 1.797...e308 rows are the smallest and largest positive doubles.
  const DoubleCase cases[] = {
      {"1.5", 1.5},
      {" -2.25 ", -2.25},
      {"+3", 3.0},
      {"5.", 5.0},
      {".5", 0.5},
      {"1E3", 1000.0},
      {"1e-3", 0.001},
      {"1.5E+300", 1.5e300},
      {"\t7\r\n", 7.0},
      {"0", 0.0},
      {"007.50", 7.5},
      {"0e999999", 0.0},
      {"4.9e-324", std::numeric_limits<double>::denorm_min()},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      // Below the smallest subnormal: reads as zero instead of failing.
      {"1e-400", 0.0},
      {"0.0000001e-330", 0.0},
      {"Infinity", HUGE_VAL},
      {"-infinity", -HUGE_VAL},
      {"+INFINITY", HUGE_VAL},
  };
  for (const DoubleCase& c : cases) {
    std::optional<double> value = base::TryParseDouble(c.text);
    // ASSERT ends the test here, because the next line dereferences the optional.
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(*value, c.expected) << c.text;
  }
  // 0.0 and -0.0 compare equal, so the table cannot see a lost sign. The sign must survive even
  // when the value underflows to zero.
  EXPECT_TRUE(std::signbit(*base::TryParseDouble("-0")));
  EXPECT_TRUE(std::signbit(*base::TryParseDouble("-1e-400")));
  // NaN is not equal even to itself, so it needs isnan and cannot stand in the table.
  EXPECT_TRUE(std::isnan(*base::TryParseDouble("NaN")));
  EXPECT_TRUE(std::isnan(*base::TryParseDouble(" nan ")));
}

TEST(TryParseDouble, RefusesEverythingElse) {
  // Overflow is refused although underflow reads as zero. "inf" and "-NaN" fail while "Infinity"
  // and "nan" are read, and the last entry is a digit outside ASCII.
  for (const char* text : {"",       " ",    "1,5",  "1.2.3", "abc",    "1e",    "1e+",   "e5",
                           ".",      "+",    "-",    "--1",   "+-1",    "0x10",  "1 2",   "inf",
                           "nan(1)", "-NaN", "1.5f", "1e400", "-1e400", "1'000", "1_000", "١"}) {
    EXPECT_FALSE(base::TryParseDouble(text).has_value()) << '"' << text << '"';
  }
}

TEST(TryParseFloat, ReadsFloatsAndRefusesOverflow) {
  EXPECT_EQ(*base::TryParseFloat("0.1"), 0.1f);
  // The largest float is about 3.403e38, so 3.4e38 fits and 3.5e38 below does not, though a double
  // holds both.
  EXPECT_EQ(*base::TryParseFloat(" 3.4e38 "), 3.4e38f);
  EXPECT_EQ(*base::TryParseFloat("1e-50"), 0.0f);
  EXPECT_FALSE(base::TryParseFloat("3.5e38").has_value());
  EXPECT_FALSE(base::TryParseFloat("0,1").has_value());
}

TEST(TryParseInteger, ReadsSignedAndUnsignedWithinTheirRange) {
  EXPECT_EQ(base::TryParseInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(base::TryParseInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(base::TryParseInt64(" +42 "), 42);
  EXPECT_EQ(base::TryParseInt32("-2147483648"), INT32_MIN);
  EXPECT_EQ(base::TryParseInt32("2147483647"), INT32_MAX);
  EXPECT_EQ(base::TryParseUInt64("18446744073709551615"), UINT64_MAX);
  // A minus sign is accepted for an unsigned number only when the value is zero; "-1" is refused
  // further down.
  EXPECT_EQ(base::TryParseUInt64("-0"), 0u);
  EXPECT_EQ(base::TryParseUInt64("00012"), 12u);

  // A point or an exponent is refused even where the value would be whole, as in "1.0" and "1e3".
  for (const char* text : {"", "-", "+", "4 2", "1.0", "1e3", "0x1", "12a", "--1"}) {
    EXPECT_FALSE(base::TryParseInt64(text).has_value()) << '"' << text << '"';
    EXPECT_FALSE(base::TryParseUInt64(text).has_value()) << '"' << text << '"';
  }
  // One past each limit has to fail, not wrap around. The 23-digit text goes far beyond 64 bits,
  // where a wrapped result could look like a valid number.
  EXPECT_FALSE(base::TryParseInt64("9223372036854775808").has_value());
  EXPECT_FALSE(base::TryParseInt64("-9223372036854775809").has_value());
  EXPECT_FALSE(base::TryParseInt32("2147483648").has_value());
  EXPECT_FALSE(base::TryParseUInt64("18446744073709551616").has_value());
  EXPECT_FALSE(base::TryParseUInt64("-1").has_value());
  EXPECT_FALSE(base::TryParseUInt64("99999999999999999999999").has_value());
}

TEST(ParseNumber, ThrowsAFormatErrorThatQuotesTheText) {
  try {
    base::ParseDouble("1,5");
    // Without this the test would pass silently if nothing were thrown, as the check sits in the
    // catch block.
    FAIL() << "no exception";
  } catch (const base::NumberFormatError& error) {
    EXPECT_STREQ(error.what(), "\"1,5\" is not a valid floating-point number");
  }
  EXPECT_THROW(base::ParseInt32("2147483648"), std::invalid_argument);
  EXPECT_THROW(base::ParseUInt64("-3"), base::NumberFormatError);
  EXPECT_THROW(base::ParseFloat("x"), base::NumberFormatError);
  EXPECT_EQ(base::ParseInt64("-17"), -17);
  EXPECT_EQ(base::ParseDouble(" 2.5e1 "), 25.0);
}

TEST(ParseNumber, IgnoresTheProcessLocale) {
  // The object must live through the checks, since its destructor puts the "C" locale back. "1,5"
  // has to stay refused even while the C library itself prints numbers that way.
  CommaDecimalLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma could be set up";
  EXPECT_EQ(base::TryParseDouble("1.5"), 1.5);
  EXPECT_FALSE(base::TryParseDouble("1,5").has_value());
  EXPECT_EQ(base::TryParseFloat("0.25"), 0.25f);
}

}  // namespace
