// HugeNumber: the amount type of the whole economy (cash, costs, gains, experience, rewards).
//
// A value is `mantis` × 1000^`exponent`: a signed double mantissa and an unsigned count of
// thousands. One thousand is the base because amounts are shown in groups of three digits with a
// suffix per group (1.2k, 3.4m, 5.6A).
//
// Invariant (normal form, kept by every constructor and every operation through Reduce):
//   exponent > 0  →  1 ≤ |mantis| < 1000
//   exponent = 0  →  |mantis| < 1000; fractions and zero live here (there are no negative powers)
// Zero and the default value are (0, 0).
//
// The type is meant for non-negative amounts (Sub requires b ≤ a; callers compare before they
// subtract), but a negative value (a balance gone below zero, an edited save) still orders
// right: the comparison operators look at the sign before the exponent.
//
// Cost: two words, passed by value. Arithmetic and comparisons are inline, never allocate and
// never throw; only the text forms allocate (for the returned string) and only parsing throws.
//
// Decisions on the points the number model leaves open:
//  - A non-finite mantissa (NaN, or ±infinity from dividing by a zero value or converting an
//    infinite double) makes Reduce leave the value exactly as it is, so it can never hang; the
//    non-finite value then propagates through the arithmetic like a double would.
//  - A zero mantissa with a positive exponent reduces to (0, 0) at once, whatever the exponent.
//  - Text of the mantissa: ToString uses 15 significant digits (a display form); ToPreciseString
//    uses the shortest text that reads back to the same double, so a precise string written by
//    the game reads back to exactly the same value.
//  - Parsing the precise form throws HugeNumberFormatError (a std::invalid_argument) whose
//    message quotes the text and names what is wrong; a mantissa that is not finite is refused.
//  - Exponents near 2^64 wrap around in Multiply and Reduce; no amount of the game comes near.
#pragma once

#include <cmath>
#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/rounding.h"

// Raised by HugeNumber::FromString / Set(string) when the text is not a precise form
// ("<decimal mantissa>#<unsigned exponent>"). what() quotes the text and names the fault.
class HugeNumberFormatError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

namespace hugenumber_detail {
// 1000^k for k = 0..102 as the nearest doubles (the same values std::pow(1000.0, k) gives);
// 1000^103 and above overflow to infinity.
inline constexpr int kPow1000Count = 103;
inline constexpr double kPow1000[kPow1000Count] = {
    1e0,   1e3,   1e6,   1e9,   1e12,  1e15,  1e18,  1e21,  1e24,  1e27,  1e30,  1e33,  1e36,
    1e39,  1e42,  1e45,  1e48,  1e51,  1e54,  1e57,  1e60,  1e63,  1e66,  1e69,  1e72,  1e75,
    1e78,  1e81,  1e84,  1e87,  1e90,  1e93,  1e96,  1e99,  1e102, 1e105, 1e108, 1e111, 1e114,
    1e117, 1e120, 1e123, 1e126, 1e129, 1e132, 1e135, 1e138, 1e141, 1e144, 1e147, 1e150, 1e153,
    1e156, 1e159, 1e162, 1e165, 1e168, 1e171, 1e174, 1e177, 1e180, 1e183, 1e186, 1e189, 1e192,
    1e195, 1e198, 1e201, 1e204, 1e207, 1e210, 1e213, 1e216, 1e219, 1e222, 1e225, 1e228, 1e231,
    1e234, 1e237, 1e240, 1e243, 1e246, 1e249, 1e252, 1e255, 1e258, 1e261, 1e264, 1e267, 1e270,
    1e273, 1e276, 1e279, 1e282, 1e285, 1e288, 1e291, 1e294, 1e297, 1e300, 1e303, 1e306};

// 1000 raised to [power] in floating point: infinity once it no longer fits a double.
inline double Pow1000(std::uint64_t power) noexcept {
  return power < static_cast<std::uint64_t>(kPow1000Count) ? kPow1000[power] : HUGE_VAL;
}
}  // namespace hugenumber_detail

struct HugeNumber;
namespace hugenumber_detail {
inline int Order(HugeNumber a, HugeNumber b) noexcept;
}  // namespace hugenumber_detail

struct HugeNumber {
  // Fields in this order; both are persisted ("mantis", "exponent").
  double mantis = 0.0;
  std::uint64_t exponent = 0;

  // ---- Construction and assignment -------------------------------------------------------

  // Zero, (0, 0).
  constexpr HugeNumber() noexcept = default;

  // [value] at exponent 0, then normalised. Implicit on purpose: integers, floats and doubles
  // become amounts wherever an amount is expected (price = 100; gain += 0.5).
  HugeNumber(double value) noexcept : mantis(value) { Reduce(); }

  // [mantis] × 1000^[exponent], normalised. A convenience for C++ code and tests; scripts build
  // such values with Set(mantis, exponent).
  HugeNumber(double mantis, std::uint64_t exponent) noexcept : mantis(mantis), exponent(exponent) {
    Reduce();
  }

  // In place: [value] at exponent 0, normalised.
  void Set(double value) noexcept {
    mantis = value;
    exponent = 0;
    Reduce();
  }

  // In place: [mantis] × 1000^[exponent], normalised.
  void Set(double mantis, std::uint64_t exponent) noexcept {
    this->mantis = mantis;
    this->exponent = exponent;
    Reduce();
  }

  // In place: the value of the precise text form (see FromString). On failure the value is
  // left unchanged and HugeNumberFormatError is thrown.
  void Set(std::string_view preciseString) { *this = FromString(preciseString); }

  // Parses the precise text form "<mantissa>#<exponent>": the mantissa a decimal number with
  // "." as separator whatever the locale (optional sign, fraction, exponent with E, surrounding
  // white space), the exponent an unsigned decimal integer; pieces after a second "#" are
  // ignored; the result is normalised ("1500#1" is 1.5m, "0.5#2" is 500k). Throws
  // HugeNumberFormatError when "#" is missing, a piece is not a number, the exponent is
  // negative or does not fit 64 bits, or the mantissa is not finite.
  static HugeNumber FromString(std::string_view preciseString);

  // ---- Normal form -----------------------------------------------------------------------

  // In place: brings the value to normal form. Shifts thousands down while |mantis| < 1 and
  // exponent > 0 (stopping at exponent 0, where fractions stay), then up while |mantis| ≥ 1000.
  // A non-finite mantissa leaves the value unchanged.
  void Reduce() noexcept {
    if (std::fabs(mantis) < 1.0) {
      if (exponent == 0) return;
      if (mantis == 0.0) {  // a zero stays zero all the way down
        exponent = 0;
        return;
      }
      do {
        --exponent;
        mantis *= 1000.0;
      } while (std::fabs(mantis) < 1.0 && exponent != 0);
      return;  // below 1 before a ×1000 step means below 1000 after it
    }
    if (std::fabs(mantis) >= 1000.0) {
      if (std::isinf(mantis)) return;
      do {
        mantis /= 1000.0;
        ++exponent;
      } while (std::fabs(mantis) >= 1000.0);
    }
    // NaN fails both tests above and is left as it is.
  }

  // ---- Arithmetic: new values in normal form; the receiver is not changed -----------------

  // Sum, aligned on the larger exponent. When the exponents differ by more than five the smaller
  // operand lies below the precision of the larger one's mantissa and the sum equals the larger.
  HugeNumber Add(HugeNumber b) const noexcept {
    const HugeNumber& large = exponent > b.exponent ? *this : b;
    const HugeNumber& small = exponent > b.exponent ? b : *this;
    HugeNumber sum;
    sum.mantis =
        small.mantis / hugenumber_detail::Pow1000(large.exponent - small.exponent) + large.mantis;
    sum.exponent = large.exponent;
    sum.Reduce();
    return sum;
  }

  // Difference, aligned on this value's exponent. Requires b ≤ *this (callers test
  // affordability first); for b > *this the result is not meaningful.
  HugeNumber Sub(HugeNumber b) const noexcept {
    HugeNumber difference;
    if (b.exponent <= exponent) {
      difference.mantis = mantis - b.mantis / hugenumber_detail::Pow1000(exponent - b.exponent);
    } else {  // out of contract (b > *this); still aligned on this exponent, not dropped
      difference.mantis = mantis - b.mantis * hugenumber_detail::Pow1000(b.exponent - exponent);
    }
    difference.exponent = exponent;
    difference.Reduce();
    return difference;
  }

  HugeNumber Multiply(HugeNumber b) const noexcept {
    HugeNumber product;
    product.mantis = mantis * b.mantis;
    product.exponent = exponent + b.exponent;
    product.Reduce();
    return product;
  }

  // Quotient (the name is spelled so for the script binding). Dividing by a zero value gives a
  // non-finite mantissa, which Reduce leaves alone.
  HugeNumber Divivde(HugeNumber b) const noexcept {
    HugeNumber quotient;
    quotient.mantis = mantis / b.mantis;
    quotient.exponent = exponent;
    quotient.Reduce();
    if (b.exponent > quotient.exponent) {
      // The result is a fraction below 1 or a small number at exponent 0.
      quotient.mantis /= hugenumber_detail::Pow1000(b.exponent - quotient.exponent);
      quotient.exponent = 0;
      quotient.Reduce();
    } else {
      quotient.exponent -= b.exponent;
    }
    return quotient;
  }

  // *this ÷ [b] as a plain double (fill bars): both sides aligned on the smaller exponent.
  double Ratio(HugeNumber b) const noexcept {
    std::uint64_t low = exponent < b.exponent ? exponent : b.exponent;
    return (mantis * hugenumber_detail::Pow1000(exponent - low)) /
           (hugenumber_detail::Pow1000(b.exponent - low) * b.mantis);
  }

  // Three-way comparison: −1, 0 or 1, as the operators below order values; with a NaN
  // mantissa, exponent first and then the mantissa's own comparisons.
  int CompareTo(HugeNumber other) const noexcept {
    if (int order = hugenumber_detail::Order(*this, other); order != 2) return order;
    if (exponent < other.exponent) return -1;
    if (mantis < other.mantis && exponent <= other.exponent) return -1;
    if (exponent > other.exponent) return 1;
    if (mantis > other.mantis) return 1;
    return 0;
  }

  // ---- Rounding and conversion -----------------------------------------------------------

  // In place: above exponent 0 the mantissa to one decimal (1.25k → 1.2k, 1.35k → 1.4k), at
  // exponent 0 to a whole number (12.5 → 12, 13.5 → 14); ties to even; then Reduce, so a
  // mantissa rounded up to 1000 carries (999.96k → 1m).
  void Round() noexcept {
    if (exponent != 0) {
      mantis = base::RoundHalfEven(mantis * 10.0) / 10.0;
    } else {
      mantis = base::RoundHalfEven(mantis);
    }
    Reduce();
  }

  // A copy rounded as by Round(); this value is unchanged.
  HugeNumber Rounded() const noexcept {
    HugeNumber copy = *this;
    copy.Round();
    return copy;
  }

  // In place: the mantissa to a whole number (ties to even) at any exponent, then Reduce.
  void RoundNoDecimal() noexcept {
    mantis = base::RoundHalfEven(mantis);
    Reduce();
  }

  // mantis × 1000^exponent as a double, multiplying by 1000 once per unit of exponent; overflows
  // to infinity above about exponent 102.
  double ToLossyDouble() const noexcept {
    double value = mantis;
    for (std::uint64_t i = 0; i < exponent; ++i) {
      if (!std::isfinite(value) || value == 0.0) break;  // nothing changes any more
      value *= 1000.0;
    }
    return value;
  }

  // ToLossyDouble rounded half-to-even to a whole number. Meant for amounts that fit a signed
  // 64-bit integer (diamond rewards); outside that range the result saturates at the nearest
  // limit, and NaN gives 0, rather than being undefined.
  std::int64_t ToLossyLong() const noexcept;

  // ---- Text forms (these allocate the returned string) ------------------------------------

  // Short display text: the mantissa truncated (toward minus infinity) to one decimal, written
  // with at most 15 significant digits and no trailing zeros, then ExponentString(exponent):
  // 1 234 567 → "1.2m", 1999 → "1.9k", 0.25 → "0.2", 10^18 → "1A", zero → "0".
  std::string ToString() const;

  // The suffix of an exponent: 0 → "", 1..5 → "k", "m", "b", "t", "q"; from 6 a capital letter
  // A + (exp − 6) mod 26 repeated (exp − 6) div 26 + 1 times (6 → "A", 31 → "Z", 32 → "AA",
  // 57 → "ZZ", 58 → "AAA"). The repeat count is a 32-bit signed number; for exponents whose
  // count does not fit (beyond about 5.6·10^10) std::length_error is thrown.
  static std::string ExponentString(std::uint64_t exp);

  // Digits grouped by commas with up to [powers] groups of three written out before the suffix:
  // for 1 234 567, powers 2 → "1,234,567", 1 → "1,234k", 0 → "1m". The whole part is written in
  // positional digits (15 significant, zero-padded beyond), a minus sign stays in front of the
  // groups ("-1,234"), and a non-finite mantissa is written as its symbol without grouping.
  std::string ToLongString(int powers) const;

  // The precise form "<mantissa>#<exponent>" that FromString reads back exactly:
  // 1 234 567 → "1.234567#2", zero → "0#0", 1.5b → "1.5#3".
  std::string ToPreciseString() const;

 private:
  static constexpr std::string_view powerSymbols = "kmbtq";
};

// ---- Operators: each calls the method form on a copy of its left operand -------------------

inline HugeNumber operator+(HugeNumber a, HugeNumber b) noexcept {
  return a.Add(b);
}
inline HugeNumber operator-(HugeNumber a, HugeNumber b) noexcept {
  return a.Sub(b);
}
inline HugeNumber operator*(HugeNumber a, HugeNumber b) noexcept {
  return a.Multiply(b);
}
inline HugeNumber operator/(HugeNumber a, HugeNumber b) noexcept {
  return a.Divivde(b);
}

inline HugeNumber& operator+=(HugeNumber& a, HugeNumber b) noexcept {
  return a = a.Add(b);
}
inline HugeNumber& operator-=(HugeNumber& a, HugeNumber b) noexcept {
  return a = a.Sub(b);
}
inline HugeNumber& operator*=(HugeNumber& a, HugeNumber b) noexcept {
  return a = a.Multiply(b);
}
inline HugeNumber& operator/=(HugeNumber& a, HugeNumber b) noexcept {
  return a = a.Divivde(b);
}

namespace hugenumber_detail {
// The order of two values in normal form, for every sign: −1, 0 or 1, or 2 when a mantissa is
// NaN (unordered). Among positive values the larger exponent is the larger value, among
// negative ones the smaller value; a sign difference decides before any exponent.
inline int Order(HugeNumber a, HugeNumber b) noexcept {
  if (std::isnan(a.mantis) || std::isnan(b.mantis)) return 2;
  int signA = (a.mantis > 0) - (a.mantis < 0);
  int signB = (b.mantis > 0) - (b.mantis < 0);
  if (signA != signB) return signA < signB ? -1 : 1;
  if (signA == 0) return 0;
  if (a.exponent != b.exponent) return (a.exponent < b.exponent ? -1 : 1) * signA;
  return (a.mantis > b.mantis) - (a.mantis < b.mantis);
}
}  // namespace hugenumber_detail

// Comparisons order values of every sign as the numbers they stand for (exponent first within
// a sign); a NaN mantissa compares false. Equality is exact floating equality, no tolerance.
inline bool operator<(HugeNumber a, HugeNumber b) noexcept {
  return hugenumber_detail::Order(a, b) == -1;
}
inline bool operator>(HugeNumber a, HugeNumber b) noexcept {
  return hugenumber_detail::Order(a, b) == 1;
}
inline bool operator<=(HugeNumber a, HugeNumber b) noexcept {
  int order = hugenumber_detail::Order(a, b);
  return order == -1 || order == 0;
}
inline bool operator>=(HugeNumber a, HugeNumber b) noexcept {
  int order = hugenumber_detail::Order(a, b);
  return order == 1 || order == 0;
}
inline bool operator==(HugeNumber a, HugeNumber b) noexcept {
  return a.exponent == b.exponent && a.mantis == b.mantis;
}
inline bool operator!=(HugeNumber a, HugeNumber b) noexcept {
  return !(a == b);
}

// Writes the precise form (for test failure messages and debugging streams).
std::ostream& operator<<(std::ostream& out, const HugeNumber& value);
