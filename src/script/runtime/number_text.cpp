/*
 * Converts script numbers and single characters to and from text, and supplies the decimal
 * conversions the runtime needs. Doubles and integers are handed to the base library, while
 * decimals are worked out here digit by digit in steps of ten. Truncate underlies the decimal
 * half: FormatDecimal uses it to split whole part from fraction, and the integer conversions round
 * by looking at what it cut off. ParseDecimal knows no exponents, so DecimalFromDouble takes the
 * exponent off before calling it. Text that does not parse and values out of integer range give an
 * empty optional.
 */
#include "script/runtime/number_text.h"

#include "base/ascii.h"

#include <cmath>
#include <cstdio>

#include "base/invariant_parse.h"
#include "base/number_text.h"
#include "base/rounding.h"

namespace qob {

namespace {

// Functions rather than constants: bindings may be registered during static initialisation of
// another file, before constants of this one would be initialised.
Decimal Ten() {
  return std::decimal::make_decimal128(10LL, 0);
}
Decimal Zero() {
  return std::decimal::make_decimal128(0LL, 0);
}

// Drops the fraction, rounding toward zero, so -2.7 gives -2. The magnitude is cut into a count of
// 10^18 blocks and a remainder below 10^18; under the 10^34 bound both fit a long long, which a
// direct conversion of the whole value might not.
Decimal Truncate(Decimal x) {
  // Values beyond the 64-bit range are split so that every step stays exact.
  const Decimal big = std::decimal::make_decimal128(1LL, 18);
  bool neg = x < Zero();
  Decimal a = neg ? -x : x;
  // Anything this large has no fraction digits left in 34 significant digits.
  if (a >= std::decimal::make_decimal128(1LL, 34)) return x;
  Decimal hi = std::decimal::make_decimal128(std::decimal::decimal_to_long_long(a / big), 0);
  // a / big is not exact in general; correct hi so that hi * big <= a.
  while (hi * big > a) hi -= std::decimal::make_decimal128(1LL, 0);
  Decimal rest = a - hi * big;
  Decimal lo = std::decimal::make_decimal128(std::decimal::decimal_to_long_long(rest), 0);
  Decimal t = hi * big + lo;
  return neg ? -t : t;
}

}  // namespace

std::string FormatGeneral(double value, int digits) {
  if (digits == 7) return base::FormatFloat(static_cast<float>(value));
  if (digits == 15) return base::FormatDouble(value);
  return base::FormatGeneral(value, digits);
}

std::string FormatDecimal(Decimal value) {
  bool neg = value < Zero();
  Decimal a = neg ? -value : value;
  Decimal ip = Truncate(a);
  Decimal frac = a - ip;
  // Integer digits, least significant first.
  std::string intDigits;
  Decimal rest = ip;
  if (rest == Zero()) intDigits = "0";
  // Peels off the last digit each round and puts it in front: 12 gives q = 1 and digit 2, then q =
  // 0 and digit 1, so the text grows from "2" to "12".
  while (rest > Zero()) {
    Decimal q = Truncate(rest / Ten());
    long long d = std::decimal::decimal_to_long_long(rest - q * Ten());
    intDigits.insert(intDigits.begin(), static_cast<char>('0' + d));
    rest = q;
  }
  std::string out = neg ? "-" : "";
  out += intDigits;
  if (frac != Zero()) {
    out += '.';
    // Each round moves the next fraction digit in front of the point and removes it, so 0.25
    // yields 2, then 5, then stops at zero. Digits after the 28th are cut off, not rounded.
    for (int i = 0; i < 28 && frac != Zero(); ++i) {
      frac *= Ten();
      long long d = std::decimal::decimal_to_long_long(frac);
      out += static_cast<char>('0' + d);
      frac -= std::decimal::make_decimal128(d, 0);
    }
  }
  if (out == "-0") out = "0";
  return out;
}

std::string Utf16ToUtf8(char16_t c) {
  std::string out;
  AppendUtf8(out, (c >= 0xD800 && c < 0xE000) ? 0xFFFD : c);
  return out;
}

// The length must agree with the lead byte, so a longer text fails even if it starts with a valid
// character. The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9. Four-byte forms are refused because they
// need two UTF-16 units.
std::optional<char16_t> SingleCodeUnit(std::string_view t) {
  if (t.empty()) return std::nullopt;
  auto b = [&](size_t i) { return static_cast<unsigned char>(t[i]); };
  if (t.size() == 1 && b(0) < 0x80) return static_cast<char16_t>(b(0));
  if (t.size() == 2 && (b(0) & 0xE0) == 0xC0 && (b(1) & 0xC0) == 0x80)
    return static_cast<char16_t>(((b(0) & 0x1F) << 6) | (b(1) & 0x3F));
  if (t.size() == 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80)
    return static_cast<char16_t>(((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
  return std::nullopt;
}

std::optional<double> ParseDouble(std::string_view text) {
  return base::TryParseDouble(text);
}

std::optional<int64_t> ParseInt64(std::string_view text) {
  return base::TryParseInt64(text);
}

std::optional<uint64_t> ParseUInt64(std::string_view text) {
  return base::TryParseUInt64(text);
}

std::optional<Decimal> ParseDecimal(std::string_view text) {
  std::string_view s = base::TrimAscii(text);
  bool neg = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    neg = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  Decimal acc = Zero();
  int scale = 0;
  bool dot = false, any = false;
  int significant = 0;
  for (char c : s) {
    if (c == '.' && !dot) {
      dot = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    any = true;
    // Leading zeros leave acc at zero and so use up none of the 34 digits a Decimal holds. Once
    // those are used, further fraction digits are checked but dropped, whereas a further integer
    // digit would change the magnitude and fails the parse.
    if (significant < 34) {
      acc = acc * Ten() + std::decimal::make_decimal128(static_cast<long long>(c - '0'), 0);
      if (acc != Zero()) ++significant;
      if (dot) ++scale;
    } else if (!dot) {
      return std::nullopt;  // beyond the decimal range
    }
  }
  if (!any) return std::nullopt;
  Decimal tenth = std::decimal::make_decimal128(1LL, -1);
  // The digits were gathered as one whole number, so the point is put back here: "12.50" has acc =
  // 1250 and scale = 2, giving 12.50.
  for (int i = 0; i < scale; ++i) acc *= tenth;
  return neg ? -acc : acc;
}

double RoundHalfEven(double v) {
  return base::RoundHalfEven(v);
}

Decimal DecimalFromInt64(int64_t v) {
  return std::decimal::make_decimal128(static_cast<long long>(v), 0);
}

Decimal DecimalFromUInt64(uint64_t v) {
  return std::decimal::make_decimal128(static_cast<unsigned long long>(v), 0);
}

Decimal DecimalFromDouble(double v) {
  // A double carries about 15 meaningful digits; converting through that text keeps 0.1 as 0.1
  // instead of the binary fraction's 34 digits.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", v);
  std::string_view s = buf;
  auto e = s.find('E');
  // NaN and the infinities print as letters without an E, fail to parse and come out as zero.
  if (e == std::string_view::npos) return ParseDecimal(s).value_or(Zero());
  Decimal m = ParseDecimal(s.substr(0, e)).value_or(Zero());
  int exp = std::atoi(std::string(s.substr(e + 1)).c_str());
  Decimal f = exp >= 0 ? Ten() : std::decimal::make_decimal128(1LL, -1);
  for (int i = 0; i < std::abs(exp); ++i) m *= f;
  return m;
}

double DecimalToDouble(Decimal v) {
  return static_cast<double>(std::decimal::decimal_to_long_double(v));
}

std::optional<int64_t> DecimalToInt64(Decimal v) {
  const Decimal half = std::decimal::make_decimal128(5LL, -1);
  const Decimal hi = std::decimal::make_decimal128(9223372036854775807LL, 0) + half;
  const Decimal lo = -(hi + std::decimal::make_decimal128(1LL, 0));
  // The upper bound itself is excluded because 9223372036854775807.5 is a tie whose even neighbour
  // is 2^63, one past the largest int64_t.
  if (v >= hi || v <= lo) return std::nullopt;
  Decimal t = Truncate(v);
  long long n = std::decimal::decimal_to_long_long(t);
  Decimal frac = v - t;
  Decimal af = frac < Zero() ? -frac : frac;
  // A tie moves away from zero only when the truncated value is odd: 2.5 stays 2, 3.5 becomes 4
  // and -3.5 becomes -4.
  if (af > half || (af == half && (n & 1))) n += frac < Zero() ? -1 : 1;
  return n;
}

std::optional<uint64_t> DecimalToUInt64(Decimal v) {
  // A negative value is accepted only if it rounds to zero: -0.5 gives 0, while -0.6 rounds to -1
  // and is refused.
  if (v < Zero()) {
    auto s = DecimalToInt64(v);
    if (s && *s == 0) return 0;
    return std::nullopt;
  }
  const Decimal limit = std::decimal::make_decimal128(18446744073709551615ULL, 0) +
                        std::decimal::make_decimal128(5LL, -1);
  if (v >= limit) return std::nullopt;
  Decimal t = Truncate(v);
  unsigned long long n = static_cast<unsigned long long>(
      std::decimal::decimal_to_long_double(t));  // exact below 2^64 for whole values
  Decimal frac = v - t;
  const Decimal half = std::decimal::make_decimal128(5LL, -1);
  if (frac > half || (frac == half && (n & 1))) ++n;
  return n;
}

}  // namespace qob
