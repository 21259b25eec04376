// Number parsing with the invariant culture's rules: "." is the decimal separator whatever the
// device's locale, so a configuration or save written once reads the same everywhere.
//
// Accepted forms (nothing else, and no group separators):
//   floating  [ws][+|-](digits[.digits?] | .digits)[(e|E)[+|-]digits][ws]
//             and the symbols "NaN", "Infinity", "-Infinity", "+Infinity" (any letter case)
//   integer   [ws][+|-]digits[ws]
// where ws is space, tab, line feed, vertical tab, form feed or carriage return.
// A floating text whose value overflows the type is refused; one that underflows reads as a
// zero of its sign (or the nearest subnormal). An integer that does not fit is refused; "-0"
// reads as 0 for unsigned types.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace base {

// A text that is not a number of the requested type. what() quotes the text.
class NumberFormatError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

std::optional<double> TryParseDouble(std::string_view text) noexcept;
std::optional<float> TryParseFloat(std::string_view text) noexcept;
std::optional<std::int32_t> TryParseInt32(std::string_view text) noexcept;
std::optional<std::int64_t> TryParseInt64(std::string_view text) noexcept;
std::optional<std::uint64_t> TryParseUInt64(std::string_view text) noexcept;

// The same, throwing NumberFormatError with a message such as
// `"1,5" is not a valid floating-point number` on failure.
double ParseDouble(std::string_view text);
float ParseFloat(std::string_view text);
std::int32_t ParseInt32(std::string_view text);
std::int64_t ParseInt64(std::string_view text);
std::uint64_t ParseUInt64(std::string_view text);

}  // namespace base
