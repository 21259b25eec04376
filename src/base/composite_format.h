// Composite format texts in the style the game's texts are written in: "{0:00}:{1:00}",
// "Up to +{0}%", "{0:D2}", "{1,-8}". A format item is "{index[,alignment][:format]}"; "{{" and
// "}}" stand for braces. Numbers are written with the invariant culture (dot decimal separator,
// comma group separator).
//
// Supported format strings:
//   integers  D[n] (minimum digits), X/x[n] (hexadecimal), N[n], F[n], E[n], P[n], G
//   floating  F[n], N[n], E[n], P[n], G[n], R
//   both      custom patterns of '0', '#', '.', ',', '%', literal text in quotes or after '\'
//             ("00", "0.00", "#,##0", "0.#", "00-00"), sections "pos;neg;zero"; rounding is
//             half away from zero, as game texts have always shown it (no exponent patterns)
//   TimeSpan  c (the default "[-][d.]hh:mm:ss[.fffffff]")
// Strings and booleans ("True"/"False") ignore the format string. An empty format writes the
// value's general text: integers in full, doubles with up to 15 significant digits, floats with
// up to 7 ("0.33" for 0.33f), so the texts match the values designers typed.
//
// Invariant: a malformed format (unbalanced brace, index beyond the arguments, unknown standard
// format letter) throws FormatError and produces nothing; it never writes half a text.
#pragma once

#include "base/time_span.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace base {

class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One argument of a composite format, converted from the usual C++ values.
class FormatArg {
 public:
  using Value = std::variant<int64_t, uint64_t, double, float, bool, std::string, TimeSpan>;

  FormatArg(bool v) : value_(v) {}
  FormatArg(float v) : value_(v) {}
  FormatArg(double v) : value_(v) {}
  FormatArg(const char* v) : value_(std::string(v)) {}
  FormatArg(std::string v) : value_(std::move(v)) {}
  FormatArg(std::string_view v) : value_(std::string(v)) {}
  FormatArg(TimeSpan v) : value_(v) {}
  template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
  FormatArg(I v) {
    if constexpr (std::is_signed_v<I>)
      value_ = static_cast<int64_t>(v);
    else
      value_ = static_cast<uint64_t>(v);
  }

  const Value& value() const { return value_; }

 private:
  Value value_;
};

// [format] with each item replaced by its argument. Throws FormatError (see above).
std::string FormatComposite(std::string_view format, const std::vector<FormatArg>& args);

template <class... A>
std::string Format(std::string_view format, A&&... args) {
  return FormatComposite(format, std::vector<FormatArg>{FormatArg(std::forward<A>(args))...});
}

// One value with one format string, as a single "{0:format}" item would write it.
std::string FormatValue(const FormatArg& value, std::string_view formatString);

}  // namespace base
