/*
 * Turns doubles and floats into decimal text without locale. Finite values go through
 * std::to_chars in scientific form, whose output is split into sign, digits and exponent; the
 * layout is then chosen from those parts alone, after rounding is done. Zeros and non-finite
 * values are answered before a general layout is built, so the layout code meets only nonzero
 * finite numbers. The public functions differ in how many digits they ask for, where they switch
 * to scientific notation and whether a negative zero keeps its sign.
 */
#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace base {

namespace {

constexpr int kDoublePrecision = 15;
constexpr int kFloatPrecision = 7;
constexpr int kMaxSignificantDigits = 40;

// A finite value as sign, significant digits without trailing zeros, and the decimal exponent
// of the leading digit: 1234.5 → "12345", 3. Kept in fixed storage: labels are written every
// frame and should not pay for allocations beyond the returned string.
struct Decimal {
  bool negative = false;
  char digits[kMaxSignificantDigits + 8];
  int count = 0;
  int exponent = 0;
};

// Reads the "d.ddde±XX" text std::to_chars writes in scientific format.
Decimal FromScientific(const char* first, const char* last) {
  Decimal result;
  const char* p = first;
  if (*p == '-') {
    result.negative = true;
    ++p;
  }
  // Dropping the point leaves bare digits, so "1.23450000000000e+03" becomes "123450000000000"
  // here and "12345" once the trailing zeros are cut.
  for (; p != last && *p != 'e'; ++p) {
    if (*p != '.' && result.count < kMaxSignificantDigits) result.digits[result.count++] = *p;
  }
  ++p;  // 'e'
  bool negativeExponent = *p == '-';
  // std::from_chars refuses a leading '+', so the exponent's sign is stepped over by hand and
  // applied afterwards.
  ++p;  // sign
  int exponent = 0;
  std::from_chars(p, last, exponent);
  result.exponent = negativeExponent ? -exponent : exponent;
  while (result.count > 1 && result.digits[result.count - 1] == '0') --result.count;
  return result;
}

template <typename T>
Decimal ToDecimal(T value, int significantDigits) {
  char buffer[96];
  // The precision argument counts digits after the point, hence the minus one. A count of 0 or
  // less selects the shortest round-trip form instead, which depends on T: a float widened to
  // double first would show its extra binary digits.
  std::to_chars_result written =
      significantDigits > 0
          ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                          significantDigits - 1)
          : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  return FromScientific(buffer, written.ptr);
}

void CheckDigits(int significantDigits) {
  if (significantDigits < 1 || significantDigits > kMaxSignificantDigits) {
    throw std::out_of_range("significant digits must be between 1 and 40, got " +
                            std::to_string(significantDigits));
  }
}

// Non-finite symbols; null for finite values.
template <typename T>
const char* SpecialSymbol(T value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  return nullptr;
}

// Longest layout: sign, "0.", four zeros and 40 digits, or 40 digits padded to 40 places.
constexpr std::size_t kLayoutBuffer = 2 * kMaxSignificantDigits + 16;

std::string Layout(const Decimal& decimal, int precision) {
  char text[kLayoutBuffer];
  std::size_t n = 0;
  if (decimal.negative) text[n++] = '-';
  const char* d = decimal.digits;
  int count = decimal.count;
  int x = decimal.exponent;
  // The exponent is the one after rounding: 999.9 at 3 digits arrives as "1" with exponent 3,
  // which is not below 3, so it is written "1E+03".
  if (x > -5 && x < precision) {
    if (x >= 0) {
      // Places past the stored digits are filled with zeros, since trailing zeros were stripped:
      // "12" with exponent 3 gives "1200".
      for (int i = 0; i <= x; ++i) text[n++] = i < count ? d[i] : '0';
      if (count > x + 1) {
        text[n++] = '.';
        for (int i = x + 1; i < count; ++i) text[n++] = d[i];
      }
    } else {
      text[n++] = '0';
      text[n++] = '.';
      // For 0.00012 the exponent is -4, so three zeros follow the point before "12".
      for (int i = 0; i < -x - 1; ++i) text[n++] = '0';
      for (int i = 0; i < count; ++i) text[n++] = d[i];
    }
    return std::string(text, n);
  }
  text[n++] = d[0];
  if (count > 1) {
    text[n++] = '.';
    for (int i = 1; i < count; ++i) text[n++] = d[i];
  }
  text[n++] = 'E';
  text[n++] = x < 0 ? '-' : '+';
  int magnitude = x < 0 ? -x : x;
  if (magnitude < 10) text[n++] = '0';
  n = static_cast<std::size_t>(std::to_chars(text + n, text + sizeof text, magnitude).ptr - text);
  return std::string(text, n);
}

// The two counts are separate because round-trip text may need 17 digits yet still switches
// notation at 15. A significantDigits of 0 asks for the shortest text.
template <typename T>
std::string General(T value, int significantDigits, int precision, bool keepNegativeZero) {
  if (const char* symbol = SpecialSymbol(value)) return symbol;
  if (value == 0) return keepNegativeZero && std::signbit(value) ? "-0" : "0";
  return Layout(ToDecimal(value, significantDigits), precision);
}

}  // namespace

std::string FormatGeneral(double value, int significantDigits) {
  // Must run first: a count of 0 would otherwise silently select the shortest form.
  CheckDigits(significantDigits);
  return General(value, significantDigits, significantDigits, false);
}

std::string FormatDouble(double value) {
  return General(value, kDoublePrecision, kDoublePrecision, false);
}

std::string FormatFloat(float value) {
  return General(value, kFloatPrecision, kFloatPrecision, false);
}

std::string FormatRoundTrip(double value) {
  return General(value, 0, kDoublePrecision, true);
}

std::string FormatRoundTripFloat(float value) {
  return General(value, 0, kFloatPrecision, true);
}

std::string FormatWholeDigits(double value, int significantDigits) {
  CheckDigits(significantDigits);
  if (const char* symbol = SpecialSymbol(value)) return symbol;
  // Rounding comes before the fraction is cut, so 0.9999 at 3 digits gives "1", while 2.7 at 15
  // digits gives "2".
  Decimal decimal = ToDecimal(value, significantDigits);
  if (value == 0 || decimal.exponent < 0) return "0";
  std::string text;
  text.reserve(static_cast<std::size_t>(decimal.exponent) + 2);
  if (decimal.negative) text.push_back('-');
  for (int i = 0; i <= decimal.exponent; ++i) {
    text.push_back(i < decimal.count ? decimal.digits[i] : '0');
  }
  return text;
}

}  // namespace base
