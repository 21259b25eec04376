// UTF-16 code unit counting over UTF-8 texts (see utf16_text.h).
#include "script/runtime/utf16_text.h"

#include "base/utf8.h"

namespace qob::text {

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::u16string ToUnits(std::string_view s) {
  std::u16string out;
  // The byte count is an upper bound on the units: a four-byte sequence gives two units, and
  // shorter ones give one.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t cp = base::DecodeUtf8(s, i);
    // Code points above U+FFFF are split into a surrogate pair. U+1F600 leaves 0xF600 after the
    // subtraction; its top bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string FromUnits(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    // The bound on i + 1 is tested before the next unit is read, so a high surrogate at the very
    // end falls through to the replacement branch.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = base::kReplacementCharacter;
    }
    base::AppendUtf8(out, c);
  }
  return out;
}

int32_t UnitLength(std::string_view s) {
  if (IsAscii(s)) return static_cast<int32_t>(s.size());
  int32_t n = 0;
  // DecodeUtf8 moves i past each sequence it reads, which is why the loop header has no increment.
  for (size_t i = 0; i < s.size();) n += base::DecodeUtf8(s, i) >= 0x10000 ? 2 : 1;
  return n;
}

char16_t UnitAt(std::string_view s, size_t index) {
  if (IsAscii(s)) return static_cast<char16_t>(static_cast<unsigned char>(s[index]));
  // Converts the whole text on each call; to walk a non-ASCII text, call ToUnits once and index
  // the result.
  return ToUnits(s)[index];
}

int32_t FindUnits(std::string_view s, std::string_view what, size_t from, bool last) {
  // Byte offsets equal unit offsets only when both texts are ASCII.
  if (IsAscii(s) && IsAscii(what)) {
    size_t p = last ? s.rfind(what) : s.find(what, from);
    return p == std::string_view::npos ? -1 : static_cast<int32_t>(p);
  }
  std::u16string units = ToUnits(s), needle = ToUnits(what);
  size_t p = last ? units.rfind(needle) : units.find(needle, from);
  return p == std::u16string::npos ? -1 : static_cast<int32_t>(p);
}

}  // namespace qob::text
