// FastScriptLexer: a hand-written lexer for plain ASCII scripts that yields exactly the records
// the generated lexer yields (types, channels, character positions, lines and columns).
//
// As with the fast parser, the generated lexer stays the authority: anything beyond the common
// case makes this one decline and the caller lexes the usual way. Text beyond ASCII is taken
// inside comments, strings and characters only (counted in UTF-16 code units, as the generated
// lexer counts); it declines on such text anywhere else, on bytes that are not well-formed
// UTF-8, a byte order mark, control characters, the three line separators beyond ASCII, a "#"
// line, "/**" comments (the doc-comment and plain-comment rules then compete over where the
// comment ends), an unclosed comment or string, a string or character with a broken escape, a
// backslash outside strings, and the two number forms no parser rule builds (5.Member, 1.5#30).
// So every source it lexes has no lexer error, and none of the generated lexer's recovery is
// needed here.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "script/lexer/lexed_token.h"

namespace qob {

struct FastLexed {
  std::vector<LexedToken> tokens;  // every channel, ending with the end token
  // The byte offset in the source where each token starts, when the source is not plain ASCII
  // (then character positions are not byte offsets); empty otherwise. The tokens cover the
  // source without a gap, so a token ends where the next one starts.
  std::vector<uint32_t> byteStarts;
};

class FastScriptLexer {
 public:
  // The records of [source]; none when declined.
  static std::optional<FastLexed> Lex(std::string_view source);
};

}  // namespace qob
