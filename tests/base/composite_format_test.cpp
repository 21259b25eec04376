/*
 * Checks text formatting with numbered items such as "{0:00}". Format fills the items of a whole
 * text, while FormatValue writes a single value by a bare format string, which allows the long
 * table of number patterns. Malformed texts and formats that do not suit the value's type must
 * throw FormatError.
 */
#include "base/composite_format.h"

#include <gtest/gtest.h>

namespace {

using base::Format;
using base::FormatError;
using base::FormatValue;

TEST(CompositeFormat, ItemsOfTheGameTexts) {
  EXPECT_EQ(Format("{0:00}:{1:00}", 3, 7), "03:07");
  // A pattern of zeros sets the least number of digits, not the most: 125 stays whole under "00".
  EXPECT_EQ(Format("{0:00}:{1:00}:{2:00}", 12, 0, 125), "12:00:125");
  EXPECT_EQ(Format("{0:D2}:{1:D2}:{2:D2}", 1, 2, 3), "01:02:03");
  EXPECT_EQ(Format("You can now unlock the {0} printer!", "Resin"),
            "You can now unlock the Resin printer!");
  EXPECT_EQ(Format("Up to +{0}\\%, Limited time only!", 40), "Up to +40\\%, Limited time only!");
  EXPECT_EQ(Format("Script error at line {0} Evaluating {1}", 12, "MethodCallNode"),
            "Script error at line 12 Evaluating MethodCallNode");
  EXPECT_EQ(Format("{0} {1} {0}", true, 2.5), "True 2.5 True");
  // Doubled braces stand for literal ones, so this reads as "{", item 0, "}".
  EXPECT_EQ(Format("{{{0}}}", 1), "{1}");
  // The number after the comma is a width: positive pads on the left, negative on the right.
  EXPECT_EQ(Format("[{0,5}|{0,-5}]", 42), "[   42|42   ]");
}

TEST(CompositeFormat, NumbersByFormatString) {
  struct Case {
    base::FormatArg value;
    const char* format;
    const char* text;
  };
  // In "#,##0,k" the trailing comma divides by 1000, so 1234567 becomes 1234.567 and is written
  // 1,235k. Digits fill a pattern from the right, hence 12-34. A second section after ";" formats
  // negatives and drops their sign.
  const Case cases[] = {
      // general texts: 15 digits for doubles, 7 for floats
      {0.1 + 0.2, "", "0.3"},
      {0.33f, "", "0.33"},
      {1e15, "", "1E+15"},
      {-7, "", "-7"},
      {uint64_t{18446744073709551615u}, "", "18446744073709551615"},
      // custom patterns round half away from zero
      {2.5, "00", "03"},
      {-2.5, "00", "-03"},
      {59.6, "00", "60"},
      {-0.4, "00", "00"},
      {5, "000", "005"},
      {1234567, "#,##0", "1,234,567"},
      {0.5, "#.##", ".5"},
      {3.14159, "0.00", "3.14"},
      {2.0, "0.0#", "2.0"},
      {0.256, "0%", "26%"},
      {1234567, "#,##0,k", "1,235k"},
      {-5, "0;(0)", "(5)"},
      {1234, "00-00", "12-34"},
      {123456, "0 0", "12345 6"},
      {5, "'#'0", "#5"},
      {-5, "'$'0", "-$5"},
      {1.5, ".00", "1.50"},
      {0, "#", ""},
      {1234567.891, "#,##0.0 'cash'", "1,234,567.9 cash"},
      {0, "0;(0);zero", "zero"},
      // standard formats
      {42, "D5", "00042"},
      {-42, "D5", "-00042"},
      {255, "X", "FF"},
      {255, "x4", "00ff"},
      {2.675, "F2", "2.68"},
      {1234.5, "N0", "1,235"},
      {1234.5, "N", "1,234.50"},
      {1234567, "N0", "1,234,567"},
      {0.125, "P1", "12.5 %"},
      {12345.678, "E2", "1.23E+004"},
      {0.1 + 0.2, "R", "0.30000000000000004"},
      {123456.789, "G4", "1.235E+05"},
      {base::TimeSpan(0, 1, 30), "", "00:01:30"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatValue(c.value, c.format), c.text) << c.format;
}

TEST(CompositeFormat, MalformedFormatsThrow) {
  // "{1}" is well formed but fails here because only argument 0 is passed.
  for (const char* format : {"{", "}", "{0", "{x}", "{1}", "{0,}", "{0:D2", "a } b", "{0:Q}"})
    EXPECT_THROW(Format(format, 5), FormatError) << format;
  // D accepts whole numbers only, and N in the next check does not apply to a time span.
  EXPECT_THROW(Format("{0:D2}", 1.5), FormatError);
  EXPECT_THROW(Format("{0:N}", base::TimeSpan()), FormatError);
}

}  // namespace
