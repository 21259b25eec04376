// UTF-8 encoding and decoding of single code points, shared by the script lexer (which feeds
// the parser UTF-16 units) and the script runtime's text values. Decoding never fails: what is
// not UTF-8 (overlong forms, surrogates, values above U+10FFFF, truncated sequences) becomes
// U+FFFD one byte at a time, so a bad byte never swallows the good text after it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Appends the UTF-8 form of code point [cp] (at most U+10FFFF) to [out].
void AppendUtf8(std::string& out, char32_t cp);

// Decodes the code point starting at byte [i] of [text] and advances [i] past it; an invalid
// sequence yields U+FFFD and advances one byte. [i] must be below text.size().
char32_t DecodeUtf8(std::string_view text, std::size_t& i);

}  // namespace base
