// Number text of the script runtime: the general numeric form used by the text form of values,
// the invariant parsers used by literals, and UTF-16 code units inside UTF-8 texts.
//
// Texts are UTF-8; a System.Char is one UTF-16 code unit and is written out as its UTF-8 form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "script/runtime/script_value.h"

namespace qob {

// General form with at most [digits] significant digits, no trailing zeros, exponent form
// ("1E+20", "1E-05") for very large or small magnitudes; "NaN", "Infinity", "-Infinity".
std::string FormatGeneral(double value, int digits);
// Decimal in plain form ("1.5", "-12"), at most 28 significant digits shown.
std::string FormatDecimal(Decimal value);
// The UTF-8 text of one code unit (a lone surrogate becomes U+FFFD).
std::string Utf16ToUtf8(char16_t c);
// The text as one code unit, when it is exactly one character below U+10000.
std::optional<char16_t> SingleCodeUnit(std::string_view text);
// Appends the UTF-8 form of code point [cp].
using base::AppendUtf8;

// Invariant parsers: the whole text (surrounding white space allowed) must be the number.
std::optional<double> ParseDouble(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);
std::optional<uint64_t> ParseUInt64(std::string_view text);
std::optional<Decimal> ParseDecimal(std::string_view text);

// Round half to even of a finite double.
double RoundHalfEven(double v);
// Decimal helpers (libstdc++'s decimal lacks them).
Decimal DecimalFromInt64(int64_t v);
Decimal DecimalFromUInt64(uint64_t v);
Decimal DecimalFromDouble(double v);
double DecimalToDouble(Decimal v);
// Rounds half to even and converts; std::nullopt when out of the signed / unsigned range.
std::optional<int64_t> DecimalToInt64(Decimal v);
std::optional<uint64_t> DecimalToUInt64(Decimal v);

}  // namespace qob
