// Decimal text of doubles and floats in the invariant "general" layout the game writes
// everywhere: amounts on screen, log lines, script text conversion, saved numbers.
//
// Layout (the same for every function here): digits without trailing zeros; positional when the
// decimal exponent X of the leading digit satisfies −5 < X < P, else scientific "d.dddE+XX" with
// a sign and at least two exponent digits (1E+15, 1.5E+300, 1E-05). P is 15 for doubles and 7
// for floats, or the requested number of digits for FormatGeneral. The decimal separator is
// always "." whatever the locale. Non-finite values are "NaN", "Infinity" and "-Infinity".
#pragma once

#include <string>

namespace base {

// [value] rounded to [significantDigits] significant digits (correctly rounded, ties to even
// on the exact binary value) in the general layout with P = [significantDigits]. Negative zero
// is written "0". Throws std::out_of_range unless 1 ≤ [significantDigits] ≤ 40.
std::string FormatGeneral(double value, int significantDigits);

// The general text of a double: 15 significant digits (0.1 + 0.2 → "0.3", 1e15 → "1E+15").
std::string FormatDouble(double value);

// The general text of a float: 7 significant digits (0.1f → "0.1", 1e7f → "1E+07").
std::string FormatFloat(float value);

// The shortest text that reads back to the same double (P = 15 for the layout choice):
// 0.1 + 0.2 → "0.30000000000000004", 1e15 → "1E+15". Negative zero is written "-0" so that the
// sign survives a round trip.
std::string FormatRoundTrip(double value);

// The shortest text that reads back to the same float (P = 7): 0.1f → "0.1", 1e7f → "1E+07".
std::string FormatRoundTripFloat(float value);

// [value] as a whole number in plain positional digits, never in scientific notation: the part
// before the decimal point of [value] rounded to [significantDigits] significant digits, padded
// with zeros (1.23456789012346E+17 at 15 digits → "123456789012346000"). The fraction is
// dropped (truncated toward zero); negative values keep their "-" ("-0" becomes "0").
// Non-finite values give their symbols as in the general layout.
std::string FormatWholeDigits(double value, int significantDigits);

}  // namespace base
