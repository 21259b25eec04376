// The character stream the QobScript lexer reads: script text as UTF-16 code units.
//
// Scripts arrive as UTF-8. The lexer's rules are written over UTF-16 code units (a character
// beyond the Basic Multilingual Plane is two symbols, neither of which is a letter), so the
// text is decoded here, leniently: every byte that does not start a well-formed UTF-8 sequence
// becomes U+FFFD, which no rule outside strings and comments matches, so random bytes reach the
// lexer's error recovery instead of throwing out of the runtime's strict converter. A leading
// byte order mark is dropped, as the runtime's own stream does.
//
// Token texts come back as UTF-8: getText re-joins surrogate pairs, so the text of a token is
// exactly the source bytes it covers (U+FFFD for the bytes that were not UTF-8).
#pragma once

#include <string>
#include <string_view>

#include "antlr4-runtime.h"

namespace qob {

class ScriptCharStream : public antlr4::ANTLRInputStream {
 public:
  explicit ScriptCharStream(std::string_view utf8Source);

  std::string getText(const antlr4::misc::Interval& interval) override;
  std::string toString() const override;

  // UTF-16 code units of [utf8] (invalid bytes as U+FFFD), one per element.
  static std::u32string DecodeToUtf16Units(std::string_view utf8);
  // UTF-8 of a run of UTF-16 code units; a lone surrogate becomes U+FFFD.
  static std::string EncodeUtf16Units(std::u32string_view units);
};

}  // namespace qob
