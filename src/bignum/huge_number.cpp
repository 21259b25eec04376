/*
 * Holds the text forms of HugeNumber and its conversion to a 64-bit integer. Parsing splits the
 * precise form at '#', checks both pieces and lets the constructor normalise the result. The
 * display forms reduce the mantissa to a whole number, of tenths or of units, before formatting
 * it, and append a suffix computed from the exponent. The precise form skips that reduction and
 * keeps the full mantissa, so it is the one that can be read back.
 */
#include "bignum/huge_number.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <ostream>

#include "base/invariant_parse.h"
#include "base/number_text.h"

namespace {

constexpr int kDisplayDigits = 15;
// Must stay one more than the length of powerSymbols, because ExponentString indexes that string
// with every nonzero exponent below this value.
constexpr std::uint64_t kFirstLetterExponent = 6;
constexpr std::uint64_t kLetters = 26;

// Never returns, which FromString relies on when it dereferences its optionals straight after a
// failed check.
[[noreturn]] void ThrowFormat(std::string_view text, std::string_view fault) {
  throw HugeNumberFormatError("Invalid HugeNumber text \"" + std::string(text) +
                              "\": " + std::string(fault));
}

// Inserts "," between groups of three digits counted from the right; a leading "-" stays
// outside the groups.
std::string GroupThousands(const std::string& whole) {
  std::size_t firstDigit = !whole.empty() && whole.front() == '-' ? 1 : 0;
  std::size_t digits = whole.size() - firstDigit;
  std::string grouped(whole, 0, firstDigit);
  for (std::size_t i = 0; i < digits; ++i) {
    // With seven digits, commas fall before indexes 1 and 4, where six and three digits remain:
    // "1,234,567".
    if (i != 0 && (digits - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(whole[firstDigit + i]);
  }
  return grouped;
}

// The general 15-digit text of tenths ÷ 10 for a whole number of tenths. Below 10^15 tenths
// the quotient has at most 15 significant digits, so its 15-digit text is exactly the decimal
// tenths/10: written here from the integer, which spares the general formatter on every label.
std::string TenthsText(double tenths) {
  constexpr double kExactLimit = 1e15;
  // Written as a negated comparison so that NaN and infinities also leave here, before the integer
  // cast that could not represent them.
  if (!(std::fabs(tenths) < kExactLimit)) return base::FormatGeneral(tenths / 10.0, kDisplayDigits);
  auto whole = static_cast<std::int64_t>(tenths);
  if (whole == 0) return "0";
  char text[24];
  char* end = std::to_chars(text, text + sizeof text, whole / 10).ptr;
  // The remainder takes the sign of the whole: -13 splits into -1 and -3, and the digit's sign is
  // dropped below to give "-1.3".
  std::int64_t digit = whole % 10;
  if (digit != 0) {
    if (whole / 10 == 0) {  // -0.5 must keep its sign although the whole part is 0
      end = text;
      if (whole < 0) *end++ = '-';
      *end++ = '0';
    }
    *end++ = '.';
    *end++ = static_cast<char>('0' + (digit < 0 ? -digit : digit));
  }
  return std::string(text, end);
}

}  // namespace

HugeNumber HugeNumber::FromString(std::string_view preciseString) {
  std::size_t hash = preciseString.find('#');
  if (hash == std::string_view::npos) {
    ThrowFormat(preciseString, "expected <mantissa>#<exponent>, there is no '#'");
  }
  std::string_view mantisText = preciseString.substr(0, hash);
  std::string_view exponentText = preciseString.substr(hash + 1);
  exponentText = exponentText.substr(0, exponentText.find('#'));  // later pieces are ignored

  std::optional<double> mantisValue = base::TryParseDouble(mantisText);
  if (!mantisValue) {
    ThrowFormat(preciseString, "the mantissa \"" + std::string(mantisText) +
                                   "\" is not a decimal number (or overflows a double)");
  }
  // The parser accepts the symbols "NaN" and "Infinity", so a successful parse does not yet mean a
  // usable mantissa.
  if (!std::isfinite(*mantisValue)) ThrowFormat(preciseString, "the mantissa is not finite");

  std::optional<std::uint64_t> exponentValue = base::TryParseUInt64(exponentText);
  if (!exponentValue) {
    // The second parse only picks the clearer message; the value is refused either way.
    std::optional<std::int64_t> signedValue = base::TryParseInt64(exponentText);
    if (signedValue && *signedValue < 0) {
      ThrowFormat(preciseString, "the exponent must not be negative");
    }
    ThrowFormat(preciseString, "the exponent \"" + std::string(exponentText) +
                                   "\" is not an unsigned 64-bit integer");
  }
  return HugeNumber(*mantisValue, *exponentValue);
}

std::int64_t HugeNumber::ToLossyLong() const noexcept {
  double whole = base::RoundHalfEven(ToLossyDouble());
  constexpr double kTwoPow63 = 9223372036854775808.0;
  if (std::isnan(whole)) return 0;
  // 2^63 is exact as a double but one above the largest int64, so equality must saturate here,
  // while -2^63 itself fits and is let through below. NaN is handled earlier because it would fail
  // both tests and reach the cast.
  if (whole >= kTwoPow63) return std::numeric_limits<std::int64_t>::max();
  if (whole < -kTwoPow63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(whole);
}

// The floor works on tenths, so negative values move away from zero: a mantissa of -1.25 gives -13
// tenths and shows as "-1.3".
std::string HugeNumber::ToString() const {
  // Truncated, never rounded up: showing more than the player has would promise a purchase.
  return TenthsText(std::floor(mantis * 10.0)) + ExponentString(exponent);
}

std::string HugeNumber::ExponentString(std::uint64_t exp) {
  if (exp == 0) return {};
  if (exp < kFirstLetterExponent) return std::string(1, powerSymbols[exp - 1]);
  // Exponent 33 is 27 steps past the first letter: remainder 1 picks 'B' and the quotient 1 makes
  // two of them, "BB".
  std::uint64_t steps = exp - kFirstLetterExponent;
  char letter = static_cast<char>('A' + steps % kLetters);
  auto repeat = static_cast<std::int32_t>(steps / kLetters + 1);  // modular beyond 2^31
  if (repeat <= 0) {
    throw std::length_error("HugeNumber exponent " + std::to_string(exp) +
                            " is too large for a suffix");
  }
  return std::string(static_cast<std::size_t>(repeat), letter);
}

std::string HugeNumber::ToLongString(int powers) const {
  double m = mantis;
  std::uint64_t e = exponent;
  if (powers > 0 && e > 0) {
    // Capped at the exponent so the unsigned subtraction below cannot wrap; a larger request
    // simply writes the number out in full with no suffix.
    std::uint64_t shifts = std::min(static_cast<std::uint64_t>(powers), e);
    for (std::uint64_t i = 0; i < shifts; ++i) m *= 1000.0;
    e -= shifts;
  }
  std::string suffix = ExponentString(e);
  // The shifts above can overflow to infinity, and grouping would put commas inside the symbol's
  // letters.
  if (!std::isfinite(m)) return base::FormatDouble(m) + suffix;
  return GroupThousands(base::FormatWholeDigits(std::floor(m), kDisplayDigits)) + suffix;
}

// Exact on reading back for a finite value in normal form, because the constructor's Reduce then
// leaves both fields untouched.
std::string HugeNumber::ToPreciseString() const {
  return base::FormatRoundTrip(mantis) + "#" + std::to_string(exponent);
}

std::ostream& operator<<(std::ostream& out, const HugeNumber& value) {
  return out << value.ToPreciseString();
}
