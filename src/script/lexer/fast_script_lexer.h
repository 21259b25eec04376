// FastScriptLexer: a hand-written lexer for plain ASCII scripts that yields exactly the records
// the generated lexer yields (types, channels, character positions, lines and columns).
//
// As with the fast parser, the generated lexer stays the authority: anything beyond the common
// case makes this one decline and the caller lexes the usual way. It declines on any byte
// outside printable ASCII and the ASCII whitespace, a "#" line, "/**" comments (the doc-comment
// and plain-comment rules then compete over where the comment ends), an unclosed comment or
// string, a string or character with a broken escape, a backslash outside strings, and the two
// number forms no parser rule builds (5.Member, 1.5#30). So every source it lexes has no lexer
// error, and none of the generated lexer's recovery is needed here.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "script/lexer/lexed_token.h"

namespace qob {

class FastScriptLexer {
 public:
  // The records of [source], every channel, ending with the end token; none when declined.
  static std::optional<std::vector<LexedToken>> Lex(std::string_view source);
};

}  // namespace qob
