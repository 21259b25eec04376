// Texts are stored as UTF-8, but scripts count them as the game's string type does: in UTF-16
// code units (a character outside the Basic Multilingual Plane is two). These helpers give the
// string members their lengths and positions in those units; ASCII texts, the usual case, are
// answered on the bytes directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qob::text {

bool IsAscii(std::string_view s);
// The text as UTF-16 code units; what is not UTF-8 reads as U+FFFD.
std::u16string ToUnits(std::string_view s);
// Back to UTF-8; a lone surrogate becomes U+FFFD.
std::string FromUnits(std::u16string_view units);
// Length in UTF-16 code units.
int32_t UnitLength(std::string_view s);
// The code unit at [index] (which must be below UnitLength).
char16_t UnitAt(std::string_view s, size_t index);
// Position of [what] in [s] at or after unit [from], in units; -1 when absent. [last] searches
// backwards from the end instead (from is then ignored).
int32_t FindUnits(std::string_view s, std::string_view what, size_t from, bool last = false);

}  // namespace qob::text
