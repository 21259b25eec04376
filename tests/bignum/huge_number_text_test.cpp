/*
 * Checks how HugeNumber turns into text and back. ToString and ToLongString give labels for
 * reading, which cut digits off, while ToPreciseString writes mantissa#exponent, which FromString
 * and the text form of Set read back without loss. The parsing tests also fix the wording of each
 * error and the rule that a failed Set changes nothing. The last test repeats a few conversions
 * under a locale with a decimal comma, since neither direction may depend on the process locale.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "base/comma_locale.h"
#include "base/number_text.h"
#include "bignum/huge_number.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Exponents 0 to 5 have suffixes of their own. From 6 on, the letter is (exponent - 6) % 26 and it
// is repeated (exponent - 6) / 26 + 1 times. Exponent 57 gives 51 % 26 = 25, so Z, and 51 / 26 + 1
// = 2, so ZZ.
TEST(HugeNumberText, ExponentStringNamesEachGroupOfThousands) {
  struct Case {
    std::uint64_t exponent;
    const char* suffix;
  } const cases[] = {
      {0, ""},    {1, "k"},   {2, "m"},    {3, "b"},    {4, "t"},
      {5, "q"},   {6, "A"},   {7, "B"},    {31, "Z"},   {32, "AA"},
      {33, "BB"}, {57, "ZZ"}, {58, "AAA"}, {83, "ZZZ"}, {84, "AAAA"},
  };
  for (const Case& c : cases) EXPECT_EQ(HugeNumber::ExponentString(c.exponent), c.suffix);
  EXPECT_EQ(HugeNumber::ExponentString(6 + 26 * 99), std::string(100, 'A'));
}

TEST(HugeNumberText, ExponentStringRefusesARepeatCountBeyond32Bits) {
  // The ull suffix keeps the product in 64 bits, as it would overflow an int. Only exponents above
  // this one are tried, because this one would ask for a string of over two billion letters.
  const std::uint64_t lastRepresentable = 6 + 26ull * (INT32_MAX - 1) + 25;  // count 2^31 − 1
  EXPECT_THROW(HugeNumber::ExponentString(lastRepresentable + 1), std::length_error);
  EXPECT_THROW(HugeNumber::ExponentString(UINT64_MAX - 20), std::length_error);
}

TEST(HugeNumberText, ToStringTruncatesToOneDecimalAndAppendsTheSuffix) {
  struct Case {
    HugeNumber value;
    const char* text;
  } const cases[] = {
      {1234567, "1.2m"},
      {999.96, "999.9"},
      {999.9, "999.9"},
      {1999, "1.9k"},  // truncated, not rounded up
      {HugeNumber(1.99, 1), "1.9k"},
      {1000, "1k"},
      {999999, "999.9k"},
      {0.25, "0.2"},
      {0.05, "0"},
      {12, "12"},
      {HugeNumber(), "0"},
      {1e15, "1q"},
      {1e18, "1A"},
      {1e93, "1Z"},
      {1e96, "1AA"},
      {1e99, "1BB"},
      {HugeNumber(5.5, 58), "5.5AAA"},
      // Negative values truncate toward minus infinity.
      {-1.25, "-1.3"},
      {-1250, "-1.3k"},
      {HugeNumber(-0.0), "0"},
      {HugeNumber(kInf), "Infinity"},
      {HugeNumber(kNaN, 0), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.ToString(), c.text) << c.value;
}

TEST(HugeNumberText, ToStringAgreesWithTheGeneralTextOfTheTruncatedMantissa) {
  std::mt19937_64 random(77);
  // The fixed seed gives the same values on every run, so a failure can be repeated. Exponents run
  // from 0 to 39, which takes in the empty suffix, the named ones, single letters and the first
  // doubled letters.
  std::uniform_real_distribution<double> mantis(-999.999, 999.999);
  for (int i = 0; i < 20000; ++i) {
    HugeNumber value(mantis(random), static_cast<std::uint64_t>(i % 40));
    // Built from value.mantis and value.exponent, not from the random input, because the
    // constructor may have shifted a small mantissa to a lower exponent. Flooring after
    // multiplying by 10 sends negative values downwards: -1.25 becomes -13 / 10 = -1.3.
    std::string expected = base::FormatGeneral(std::floor(value.mantis * 10.0) / 10.0, 15) +
                           HugeNumber::ExponentString(value.exponent);
    ASSERT_EQ(value.ToString(), expected) << value;
  }
}

// Each power moves one group of thousands from the suffix into the digits, at most as many times
// as the exponent allows, and a negative count acts like 0. With one power, 1.234567 at exponent 2
// becomes 1234.567 at exponent 1; the fraction is cut and the text is 1,234k.
TEST(HugeNumberText, ToLongStringWritesUpToPowersGroupsBeforeTheSuffix) {
  struct Case {
    HugeNumber value;
    int powers;
    const char* text;
  } const cases[] = {
      {1234567, 2, "1,234,567"},
      {1234567, 1, "1,234k"},
      {1234567, 0, "1m"},
      {1234567, -3, "1m"},
      {HugeNumber(1.5, 1), 3, "1,500"},  // only one shift is possible
      {HugeNumber(), 4, "0"},
      {12.7, 0, "12"},
      {999, 2, "999"},
      {HugeNumber(123.456, 2), 1, "123,456k"},
      {HugeNumber(1, 6), 6, "1,000,000,000,000,000,000"},
      // Beyond 15 significant digits the whole part is padded with zeros, not written as 1E+18.
      {HugeNumber(1.2345678901234568, 6), 6, "1,234,567,890,123,460,000"},
      // The minus sign stays outside the groups.
      {-1234, 1, "-1,234"},
      {-123, 0, "-123"},
      {HugeNumber(-1.5, 2), 1, "-1,500k"},
      {HugeNumber(kInf), 2, "Infinity"},
      {HugeNumber(kNaN, 0), 2, "NaN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.ToLongString(c.powers), c.text) << c.value << " powers " << c.powers;
  }
}

TEST(HugeNumberText, ToPreciseStringWritesMantissaHashExponent) {
  struct Case {
    HugeNumber value;
    const char* text;
  } const cases[] = {
      {1234567, "1.234567#2"},
      {HugeNumber(), "0#0"},
      {12, "12#0"},
      {5e9, "5#3"},
      {HugeNumber(1.5, 3), "1.5#3"},
      {0.1 + 0.2, "0.30000000000000004#0"},
      {0.00001, "1E-05#0"},
      {HugeNumber(-2.5, 7), "-2.5#7"},
      {HugeNumber(1, UINT64_MAX), "1#18446744073709551615"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.ToPreciseString(), c.text);
}

// The text splits at the first '#', and a second '#' ends the exponent, so what follows it is
// ignored. Blanks around either part and a leading plus are accepted. The pair is then normalised:
// 1500#1 becomes 1.5 at exponent 2.
TEST(HugeNumberParse, FromStringReadsThePreciseFormAndNormalises) {
  struct Case {
    const char* text;
    double mantis;
    std::uint64_t exponent;
  } const cases[] = {
      {"1.5#3", 1.5, 3}, {"1500#1", 1.5, 2},    {"0.5#2", 500, 1},
      {"12#0", 12, 0},   {" 2.5 # 4 ", 2.5, 4}, {"1E3#1", 1, 2},
      {"-3#2", -3, 2},   {"+4#0", 4, 0},        {"7#1#ignored", 7, 1},
      {"0#99", 0, 0},    {".25#0", 0.25, 0},    {"1#18446744073709551615", 1, UINT64_MAX},
  };
  for (const Case& c : cases) {
    HugeNumber parsed = HugeNumber::FromString(c.text);
    EXPECT_DOUBLE_EQ(parsed.mantis, c.mantis) << c.text;
    EXPECT_EQ(parsed.exponent, c.exponent) << c.text;
    HugeNumber set;
    // The text form of Set has to accept the same input as FromString and reach the same value.
    set.Set(std::string_view(c.text));
    EXPECT_EQ(set, parsed) << c.text;
  }
}

TEST(HugeNumberParse, PreciseStringReadsBackToTheSameValue) {
  HugeNumber growing(1);
  for (int level = 0; level < 400; ++level) {
    HugeNumber back = HugeNumber::FromString(growing.ToPreciseString());
    // Exact comparison on purpose: a single digit lost in the text would slip through a tolerance.
    ASSERT_EQ(back.mantis, growing.mantis) << growing.ToPreciseString();
    ASSERT_EQ(back.exponent, growing.exponent) << growing.ToPreciseString();
    // Adding a third fills the mantissa with digits that have no short decimal form, and the
    // growth carries the value through several exponents, so the round trip is tried on awkward
    // mantissas at each of them.
    growing = growing * 1.15 + HugeNumber(1.0 / 3.0);
  }
  const HugeNumber fractions[] = {1.0 / 3.0, 0.001, 1e-7, 5e-324};
  for (HugeNumber value : fractions) {
    EXPECT_EQ(HugeNumber::FromString(value.ToPreciseString()), value) << value;
  }
}

TEST(HugeNumberParse, FailuresThrowAFormatErrorNamingTheFault) {
  struct Case {
    const char* text;
    const char* message;
  } const cases[] = {
      {"", "Invalid HugeNumber text \"\": expected <mantissa>#<exponent>, there is no '#'"},
      {"1500", "Invalid HugeNumber text \"1500\": expected <mantissa>#<exponent>, there is no '#'"},
      {"abc#1",
       "Invalid HugeNumber text \"abc#1\": the mantissa \"abc\" is not a decimal number "
       "(or overflows a double)"},
      {"1,5#1",
       "Invalid HugeNumber text \"1,5#1\": the mantissa \"1,5\" is not a decimal number "
       "(or overflows a double)"},
      {"#3",
       "Invalid HugeNumber text \"#3\": the mantissa \"\" is not a decimal number "
       "(or overflows a double)"},
      {"1e400#0",
       "Invalid HugeNumber text \"1e400#0\": the mantissa \"1e400\" is not a decimal "
       "number (or overflows a double)"},
      {"NaN#1", "Invalid HugeNumber text \"NaN#1\": the mantissa is not finite"},
      {"-Infinity#0", "Invalid HugeNumber text \"-Infinity#0\": the mantissa is not finite"},
      {"1.5#-1", "Invalid HugeNumber text \"1.5#-1\": the exponent must not be negative"},
      {"1.5#",
       "Invalid HugeNumber text \"1.5#\": the exponent \"\" is not an unsigned 64-bit "
       "integer"},
      {"1.5#1.5",
       "Invalid HugeNumber text \"1.5#1.5\": the exponent \"1.5\" is not an unsigned "
       "64-bit integer"},
      {"1.5#18446744073709551616",
       "Invalid HugeNumber text \"1.5#18446744073709551616\": the "
       "exponent \"18446744073709551616\" is not an unsigned 64-bit "
       "integer"},
  };
  for (const Case& c : cases) {
    try {
      HugeNumber::FromString(c.text);
      // Without this line, text that is wrongly accepted would pass the test silently, since the
      // message is only checked in the handler.
      ADD_FAILURE() << "no exception for \"" << c.text << '"';
    } catch (const HugeNumberFormatError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  // A std::invalid_argument, and Set leaves the value alone when it throws.
  HugeNumber kept(4.5, 2);
  // The text has no '#', so it is refused before there is any value to store. Catching it as
  // std::invalid_argument shows that callers need not know the more specific type.
  EXPECT_THROW(kept.Set(std::string_view("4.5")), std::invalid_argument);
  EXPECT_EQ(kept, HugeNumber(4.5, 2));
}

// Under such a locale, C functions like strtod and printf read and write 1,5 for one and a half.
// The text must keep its point, the comma must stay an error in input, and in ToLongString it may
// only separate groups. The guard object is declared first so that it covers every check below.
TEST(HugeNumberText, IgnoresTheProcessLocale) {
  CommaDecimalLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma could be set up";
  EXPECT_EQ(HugeNumber::FromString("1.5#3"), HugeNumber(1.5, 3));
  EXPECT_THROW(HugeNumber::FromString("1,5#3"), HugeNumberFormatError);
  EXPECT_EQ(HugeNumber(1.5, 3).ToString(), "1.5b");
  EXPECT_EQ(HugeNumber(1.5, 3).ToPreciseString(), "1.5#3");
  EXPECT_EQ(HugeNumber(1234567).ToLongString(2), "1,234,567");
}

}  // namespace
