/*
 * Decodes a script into the runtime's buffer, one code unit per element, so getText intervals
 * count code units, and encodes ranges of that buffer back to UTF-8.
 */
#include "script/lexer/script_char_stream.h"

#include "base/utf8.h"

namespace qob {

using base::AppendUtf8;
using base::kReplacementCharacter;

ScriptCharStream::ScriptCharStream(std::string_view utf8Source) : antlr4::ANTLRInputStream() {
  _data = DecodeToUtf16Units(utf8Source);
  if (!_data.empty() && _data[0] == 0xFEFF) _data.erase(0, 1);
  p = 0;
}

std::u32string ScriptCharStream::DecodeToUtf16Units(std::string_view utf8) {
  std::u32string units;
  units.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    // DecodeUtf8 advances i itself; the loop has no other step.
    const char32_t cp = base::DecodeUtf8(utf8, i);
    if (cp >= 0x10000) {
      // U+1F600 gives v = 0xF600, hence the units 0xD83D and 0xDE00.
      const char32_t v = cp - 0x10000;
      units += static_cast<char32_t>(0xD800 + (v >> 10));
      units += static_cast<char32_t>(0xDC00 + (v & 0x3FF));
    } else {
      units += cp;
    }
  }
  return units;
}

std::string ScriptCharStream::EncodeUtf16Units(std::u32string_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      // The low half is already written; visited again, it would add a U+FFFD.
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacementCharacter);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::string ScriptCharStream::getText(const antlr4::misc::Interval& interval) {
  if (interval.a < 0 || interval.b < interval.a) return {};
  const auto start = static_cast<size_t>(interval.a);
  if (start >= _data.size()) return {};
  // Both interval ends are inclusive. The check above rules out an empty buffer, so size() - 1
  // cannot wrap; with 5 units, 3..9 is cut to 3..4.
  const size_t stop = std::min(static_cast<size_t>(interval.b), _data.size() - 1);
  return EncodeUtf16Units(std::u32string_view(_data).substr(start, stop - start + 1));
}

std::string ScriptCharStream::toString() const {
  return EncodeUtf16Units(_data);
}

}  // namespace qob
