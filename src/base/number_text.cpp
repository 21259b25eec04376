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
// of the leading digit: 1234.5 → "12345", 3.
struct Decimal {
  bool negative = false;
  std::string digits;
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
  for (; p != last && *p != 'e'; ++p) {
    if (*p != '.') result.digits.push_back(*p);
  }
  ++p;  // 'e'
  bool negativeExponent = *p == '-';
  ++p;  // sign
  int exponent = 0;
  std::from_chars(p, last, exponent);
  result.exponent = negativeExponent ? -exponent : exponent;
  while (result.digits.size() > 1 && result.digits.back() == '0') result.digits.pop_back();
  return result;
}

template <typename T>
Decimal ToDecimal(T value, int significantDigits) {
  char buffer[96];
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

// Non-finite symbols; empty for finite values.
template <typename T>
const char* SpecialSymbol(T value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  return nullptr;
}

std::string Layout(const Decimal& decimal, int precision) {
  std::string text;
  if (decimal.negative) text.push_back('-');
  const std::string& d = decimal.digits;
  int x = decimal.exponent;
  if (x > -5 && x < precision) {
    if (x >= 0) {
      for (int i = 0; i <= x; ++i) text.push_back(i < static_cast<int>(d.size()) ? d[i] : '0');
      if (static_cast<int>(d.size()) > x + 1) {
        text.push_back('.');
        text.append(d, x + 1);
      }
    } else {
      text.append("0.");
      text.append(static_cast<std::size_t>(-x - 1), '0');
      text.append(d);
    }
    return text;
  }
  text.push_back(d[0]);
  if (d.size() > 1) {
    text.push_back('.');
    text.append(d, 1);
  }
  text.push_back('E');
  text.push_back(x < 0 ? '-' : '+');
  int magnitude = x < 0 ? -x : x;
  if (magnitude < 10) text.push_back('0');
  text.append(std::to_string(magnitude));
  return text;
}

template <typename T>
std::string General(T value, int significantDigits, int precision, bool keepNegativeZero) {
  if (const char* symbol = SpecialSymbol(value)) return symbol;
  if (value == 0) return keepNegativeZero && std::signbit(value) ? "-0" : "0";
  return Layout(ToDecimal(value, significantDigits), precision);
}

}  // namespace

std::string FormatGeneral(double value, int significantDigits) {
  CheckDigits(significantDigits);
  return General(value, significantDigits, significantDigits, false);
}

std::string FormatDouble(double value) {
  return General(value, kDoublePrecision, kDoublePrecision, false);
}

std::string FormatFloat(float value) {
  return General(value, kFloatPrecision, kFloatPrecision, false);
}

std::string FormatRoundTrip(double value) { return General(value, 0, kDoublePrecision, true); }

std::string FormatRoundTripFloat(float value) { return General(value, 0, kFloatPrecision, true); }

std::string FormatWholeDigits(double value, int significantDigits) {
  CheckDigits(significantDigits);
  if (const char* symbol = SpecialSymbol(value)) return symbol;
  Decimal decimal = ToDecimal(value, significantDigits);
  if (value == 0 || decimal.exponent < 0) return "0";
  std::string text;
  if (decimal.negative) text.push_back('-');
  for (int i = 0; i <= decimal.exponent; ++i) {
    text.push_back(i < static_cast<int>(decimal.digits.size()) ? decimal.digits[i] : '0');
  }
  return text;
}

}  // namespace base
