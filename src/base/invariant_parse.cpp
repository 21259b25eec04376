/*
 * Turns text into numbers by the same rules on every device, whatever the locale. Each public Try
 * function trims the text and hands it to one of two templates, for floating-point or integer
 * types, which check the whole grammar themselves before std::from_chars computes the value. Bad
 * or out-of-range text gives nullopt, except that a floating value too small to represent becomes
 * zero. The throwing functions call their Try counterpart and turn nullopt into NumberFormatError.
 */
#include "base/invariant_parse.h"

#include "base/ascii.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace base {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Checks the floating grammar on [body] (trimmed, sign removed). On success [belowOne] tells
// whether the leading non-zero digit sits below the units place, so that an out-of-range result
// is an underflow rather than an overflow.
bool MatchFloating(std::string_view body, bool& belowOne) {
  // Place 0 is the units digit: "12.5" leads at place 1, "0.00123" at -3. The exponent shifts it,
  // so "0.05e3" ends at -2 + 3 = 1 and is not below one.
  std::size_t i = 0;
  std::size_t digits = 0;
  long long leadingPlace = 0;    // decimal place of the first non-zero digit, before the exponent
  long long significantInt = 0;  // integer digits from the first non-zero one on
  for (; i < body.size() && IsDigit(body[i]); ++i, ++digits) {
    if (body[i] != '0' || significantInt > 0) ++significantInt;
  }
  bool seenNonZero = significantInt > 0;
  if (seenNonZero) leadingPlace = significantInt - 1;
  if (i < body.size() && body[i] == '.') {
    long long place = -1;
    for (++i; i < body.size() && IsDigit(body[i]); ++i, ++digits, --place) {
      if (body[i] != '0' && !seenNonZero) {
        seenNonZero = true;
        leadingPlace = place;
      }
    }
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
  if (digits == 0) return false;
  long long exponent = 0;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) negative = body[i++] == '-';
    if (i == body.size() || !IsDigit(body[i])) return false;
    for (; i < body.size() && IsDigit(body[i]); ++i) {
      // Stops growing once it reaches a million, so a long run of exponent digits cannot overflow;
      // the remaining digits are still consumed.
      if (exponent < 1000000) exponent = exponent * 10 + (body[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  if (i != body.size()) return false;
  belowOne = seenNonZero && leadingPlace + exponent < 0;
  return true;
}

template <typename T>
std::optional<T> ParseFloating(std::string_view text) {
  text = TrimAscii(text);
  bool negative = false;
  std::string_view body = text;
  // The sign is handled here because std::from_chars does not accept a leading '+'.
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  // Compared with the unstripped text, so a signed NaN is refused while a signed Infinity is
  // accepted.
  if (EqualsIgnoreCaseAscii(text, "NaN")) return std::numeric_limits<T>::quiet_NaN();
  if (EqualsIgnoreCaseAscii(body, "Infinity")) {
    return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
  }
  bool belowOne = false;
  // Needed before from_chars, which would also accept spellings such as "inf" and stop quietly at
  // trailing text.
  if (!MatchFloating(body, belowOne)) return std::nullopt;
  T value{};
  std::from_chars_result read =
      std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  // from_chars reports both directions with the same error and leaves the value untouched. "1e400"
  // is refused, and "1e-400" becomes 0.
  if (read.ec == std::errc::result_out_of_range) {
    if (!belowOne) return std::nullopt;  // overflow
    value = T{0};                        // underflow: too small for even a subnormal
  } else if (read.ec != std::errc() || read.ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

template <typename T>
std::optional<T> ParseInteger(std::string_view text) {
  text = TrimAscii(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Rejects a second sign, inner spaces and trailing text, since from_chars alone would stop at
  // the first non-digit and report success.
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
  }
  // Read the magnitude unsigned, then apply the sign, so the most negative value fits.
  std::uint64_t magnitude = 0;
  std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (read.ec != std::errc()) return std::nullopt;
  if constexpr (std::numeric_limits<T>::is_signed) {
    constexpr std::uint64_t maxPositive = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    if (negative) {
      // The negative side reaches one further: for 32 bits, 2147483648 is allowed here and becomes
      // -2147483648.
      if (magnitude > maxPositive + 1) return std::nullopt;
      return static_cast<T>(0 - magnitude);  // modular, exact for the most negative value
    }
    if (magnitude > maxPositive) return std::nullopt;
    return static_cast<T>(magnitude);
  } else {
    // "-0" is accepted for unsigned types, "-1" is not.
    if (negative && magnitude != 0) return std::nullopt;
    if (magnitude > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(magnitude);
  }
}

// The message quotes the caller's text as given, before trimming.
template <typename T>
T OrThrow(std::optional<T> value, std::string_view text, const char* what) {
  if (!value) {
    throw NumberFormatError("\"" + std::string(text) + "\" is not a valid " + what);
  }
  return *value;
}

}  // namespace

std::optional<double> TryParseDouble(std::string_view text) noexcept {
  return ParseFloating<double>(text);
}
std::optional<float> TryParseFloat(std::string_view text) noexcept {
  return ParseFloating<float>(text);
}
std::optional<std::int32_t> TryParseInt32(std::string_view text) noexcept {
  return ParseInteger<std::int32_t>(text);
}
std::optional<std::int64_t> TryParseInt64(std::string_view text) noexcept {
  return ParseInteger<std::int64_t>(text);
}
std::optional<std::uint64_t> TryParseUInt64(std::string_view text) noexcept {
  return ParseInteger<std::uint64_t>(text);
}

double ParseDouble(std::string_view text) {
  return OrThrow(TryParseDouble(text), text, "floating-point number");
}
float ParseFloat(std::string_view text) {
  return OrThrow(TryParseFloat(text), text, "floating-point number");
}
std::int32_t ParseInt32(std::string_view text) {
  return OrThrow(TryParseInt32(text), text, "32-bit integer");
}
std::int64_t ParseInt64(std::string_view text) {
  return OrThrow(TryParseInt64(text), text, "64-bit integer");
}
std::uint64_t ParseUInt64(std::string_view text) {
  return OrThrow(TryParseUInt64(text), text, "unsigned 64-bit integer");
}

}  // namespace base
