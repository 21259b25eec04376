// What the lexer made of one token, kept for a whole source at a sixth of the runtime's own token
// object. Both parsers read these: the hand-written one directly, the generated one through
// tokens remade from them as it reads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qob {

struct LexedToken {
  static constexpr uint16_t kEof = 0xFFFF;

  uint32_t start;  // first character (UTF-16 code unit of the decoded source)
  uint32_t end;    // one past the last character
  uint32_t line;
  uint32_t column;
  uint16_t type;  // the generated lexer's token type, kEof for the end
  uint8_t channel;
};

}  // namespace qob
