/*
 * Turns a source into token records in one pass, choosing each scanner by the token's first
 * characters, or gives the whole source up. Lex checks the bytes first; then Run asks Next for a
 * type and Advance for the position until the text ends, and closes with an end record. The
 * scanners only find where a token stops and convert no literal. A Decline thrown at any depth
 * becomes an empty result in Lex, so a caller gets all the records or none.
 */
#include "script/lexer/fast_script_lexer.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "base/utf8.h"
#include "script/gen/CSharpLexer.h"

namespace qob {
namespace {

using L = gen::CSharpLexer;

// Channels of the tokens that are not code; Run starts each token on channel 0 and Next changes it
// for whitespace and comments.
constexpr uint8_t kHidden = 1;
constexpr uint8_t kComments = 2;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// ASCII only. A character beyond ASCII can stand inside a string, a character literal or a
// comment, but at the start of a token or within a name it ends up in Punctuation, which declines.
bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsNameStart(char c) {
  return IsLetter(c) || c == '$' || c == '@' || c == '_';
}
// "/" joins the segments of a scene path: @Hud/Panel is one name, and so is a/b.
bool IsNamePart(char c) {
  return IsLetter(c) || IsDigit(c) || c == '_' || c == '/';
}
bool IsWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

const std::unordered_map<std::string_view, uint16_t>& Keywords() {
  // Allocated once and never freed, so no destructor runs at exit. The lookup is exact and
  // case-sensitive: "if" is a keyword, "If" a name.
  static const auto* table = new std::unordered_map<std::string_view, uint16_t>{
      {"__arglist", L::ARGLIST}, {"as", L::AS},           {"bool", L::BOOL},
      {"break", L::BREAK},       {"by", L::BY},           {"byte", L::BYTE},
      {"case", L::CASE},         {"char", L::CHAR},       {"continue", L::CONTINUE},
      {"decimal", L::DECIMAL},   {"default", L::DEFAULT}, {"do", L::DO},
      {"double", L::DOUBLE},     {"else", L::ELSE},       {"false", L::FALSE},
      {"fixed", L::FIXED},       {"float", L::FLOAT},     {"for", L::FOR},
      {"foreach", L::FOREACH},   {"if", L::IF},           {"in", L::IN},
      {"int", L::INT},           {"is", L::IS},           {"long", L::LONG},
      {"new", L::NEW},           {"null", L::NULL_},      {"object", L::OBJECT},
      {"out", L::OUT},           {"ref", L::REF},         {"return", L::RETURN},
      {"sbyte", L::SBYTE},       {"select", L::SELECT},   {"short", L::SHORT},
      {"string", L::STRING},     {"switch", L::SWITCH},   {"true", L::TRUE},
      {"typeof", L::TYPEOF},     {"uint", L::UINT},       {"ulong", L::ULONG},
      {"ushort", L::USHORT},     {"using", L::USING},     {"var", L::VAR},
      {"function", L::FUNCTION}, {"void", L::VOID},       {"when", L::WHEN},
      {"where", L::WHERE},       {"while", L::WHILE},
  };
  return *table;
}

// Thrown by a scanner that meets text it will not judge. It carries nothing, because Lex drops the
// records made so far whatever the cause.
struct Decline {};

class Lexer {
 public:
  // With ascii set, code units and bytes count the same, so Run leaves byteStarts empty. It must
  // be true only when no byte is 0x80 or above.
  Lexer(std::string_view text, bool ascii) : _text(text), _ascii(ascii) {}

  // Works once per Lexer, since the position members start at their initial values only then. The
  // loop ends because Next either moves _pos by at least one byte or throws.
  FastLexed Run() {
    FastLexed lexed;
    std::vector<LexedToken>& tokens = lexed.tokens;
    // A guess of three bytes per token to save regrowth, not a limit.
    tokens.reserve(_text.size() / 3 + 1);
    while (_pos < _text.size()) {
      const size_t start = _pos;
      const uint32_t startUnit = _units;
      const uint32_t line = _line;
      const uint32_t column = _column;
      uint8_t channel = 0;
      const uint16_t type = Next(channel);
      Advance(start, _pos);
      tokens.push_back(LexedToken{startUnit, _units, line, column, type, channel});
      // One entry per record, the end record included, so the same index serves both vectors. For
      // "é" x with its quotes, the name x starts at unit 4 but at byte 5, as é is one unit and two
      // bytes.
      if (!_ascii) lexed.byteStarts.push_back(static_cast<uint32_t>(start));
    }
    tokens.push_back(LexedToken{_units, _units, _line, _column, LexedToken::kEof, 0});
    if (!_ascii) lexed.byteStarts.push_back(static_cast<uint32_t>(_pos));
    return lexed;
  }

 private:
  // Past the end this gives NUL, which cannot be mistaken for text because Lex refuses sources
  // that contain one. Scanners can therefore look ahead without checking the length.
  char At(size_t i) const { return i < _text.size() ? _text[i] : '\0'; }

  // Lines move on at "\n" alone, as the generated lexer counts them; "\r" is one more column.
  // Positions count UTF-16 code units: a character beyond the Basic Multilingual Plane (a
  // four-byte sequence) is two, the continuation bytes of a sequence none.
  void Advance(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      const auto byte = static_cast<unsigned char>(_text[i]);
      if (byte == '\n') {
        ++_line;
        _column = 0;
        ++_units;
      } else if ((byte & 0xC0) != 0x80) {
        const uint32_t width = byte >= 0xF0 ? 2 : 1;
        _column += width;
        _units += width;
      }
    }
  }

  // The type of the token at _pos, which moves past it.
  uint16_t Next(uint8_t& channel) {
    const char c = _text[_pos];
    if (IsWhitespace(c)) {
      while (_pos < _text.size() && IsWhitespace(_text[_pos])) ++_pos;
      channel = kHidden;
      return L::WHITESPACES;
    }
    if (c == '/' && At(_pos + 1) == '/') {
      const bool doc = At(_pos + 2) == '/';
      while (_pos < _text.size() && _text[_pos] != '\n' && _text[_pos] != '\r') ++_pos;
      channel = kComments;
      return doc ? L::SINGLE_LINE_DOC_COMMENT : L::SINGLE_LINE_COMMENT;
    }
    if (c == '/' && At(_pos + 1) == '*') {
      if (At(_pos + 2) == '*') throw Decline{};
      const size_t close = _text.find("*/", _pos + 2);
      if (close == std::string_view::npos) throw Decline{};
      _pos = close + 2;
      channel = kComments;
      return L::DELIMITED_COMMENT;
    }
    // Must come before the name test, because "@" can start a name as well.
    if (c == '@' && At(_pos + 1) == '"') return VerbatimString();
    if (IsNameStart(c)) return Name();
    if (IsDigit(c) || (c == '.' && IsDigit(At(_pos + 1)))) return Number();
    if (c == '"') return RegularString();
    if (c == '\'') return Character();
    return Punctuation();
  }

  // Takes the longest run of name characters, so x/2 is one name and not a division. A leading "@"
  // skips the keyword table, which makes @if an identifier.
  uint16_t Name() {
    const size_t start = _pos;
    const bool at = _text[_pos] == '@';
    ++_pos;
    // '@'? then a start character, which may itself be '@'.
    if (at && IsNameStart(At(_pos))) ++_pos;
    while (_pos < _text.size() && IsNamePart(_text[_pos])) ++_pos;
    if (!at) {
      auto keyword = Keywords().find(_text.substr(start, _pos - start));
      if (keyword != Keywords().end()) return keyword->second;
    }
    return L::IDENTIFIER;
  }

  size_t Digits(size_t i) const {
    while (IsDigit(At(i))) ++i;
    return i;
  }
  // Returns the end of an optional L, U or two-letter mix in either order and case, or i itself
  // when there is none. 10uL is one literal, while 10LL ends after the first L.
  size_t IntegerSuffix(size_t i) const {
    const char a = At(i);
    const char b = At(i + 1);
    const bool aL = a == 'l' || a == 'L', aU = a == 'u' || a == 'U';
    const bool bL = b == 'l' || b == 'L', bU = b == 'u' || b == 'U';
    if ((aL && bU) || (aU && bL)) return i + 2;
    if (aL || aU) return i + 1;
    return i;
  }
  size_t Exponent(size_t i) const {
    if (At(i) != 'e' && At(i) != 'E') return i;
    size_t j = i + 1;
    if (At(j) == '+' || At(j) == '-') ++j;
    const size_t end = Digits(j);
    // Without a digit the "e" is not part of the number: 1e+x gives the integer 1 and then the
    // name e.
    return end > j ? end : i;
  }
  static bool IsRealSuffix(char c) {
    return c == 'F' || c == 'f' || c == 'D' || c == 'd' || c == 'M' || c == 'm';
  }

  // The longest of the number rules; on a tie the earlier rule wins, so the checks run in
  // rule order and only a strictly longer match replaces one.
  uint16_t Number() {
    const size_t start = _pos;
    size_t best = start;
    uint16_t type = 0;
    auto offer = [&](size_t end, uint16_t candidate) {
      // For 0x1F the integer rule offers an end after "0" and the hex rule one after four
      // characters, so hex wins. For 1.5f the integer rule offers one character and the real rule
      // four.
      if (end > best) {
        best = end;
        type = candidate;
      }
    };
    const size_t digitsEnd = Digits(start);
    if (digitsEnd > start) {
      // 5.ToString: no rule of the parser builds it.
      const size_t dot = IntegerSuffix(digitsEnd);
      if (At(dot) == '.' && IsNameStart(At(dot + 1))) throw Decline{};
      offer(IntegerSuffix(digitsEnd), L::INTEGER_LITERAL);
      if (_text[start] == '0' && (At(start + 1) == 'x' || At(start + 1) == 'X')) {
        size_t hex = start + 2;
        while (IsHexDigit(At(hex))) ++hex;
        if (hex > start + 2) offer(IntegerSuffix(hex), L::HEX_INTEGER_LITERAL);
      }
    }
    // [0-9]* '.' [0-9]+ ExponentPart? [FfDdMm]?
    if (At(digitsEnd) == '.' && IsDigit(At(digitsEnd + 1))) {
      size_t end = Exponent(Digits(digitsEnd + 1));
      if (IsRealSuffix(At(end))) ++end;
      offer(end, L::REAL_LITERAL);
      // 1.5#30, the configuration's big numbers, which no parser rule builds.
      const size_t fraction = Digits(digitsEnd + 1);
      if (digitsEnd > start && At(fraction) == '#' && IsDigit(At(fraction + 1))) throw Decline{};
    }
    // [0-9]+ ([FfDdMm] | ExponentPart [FfDdMm]?)
    if (digitsEnd > start) {
      if (IsRealSuffix(At(digitsEnd))) offer(digitsEnd + 1, L::REAL_LITERAL);
      const size_t exponent = Exponent(digitsEnd);
      if (exponent > digitsEnd)
        offer(exponent + (IsRealSuffix(At(exponent)) ? 1 : 0), L::REAL_LITERAL);
    }
    if (type == 0) throw Decline{};
    _pos = best;
    return type;
  }

  // The end of an escape sequence starting at the backslash at [i], or throws.
  size_t Escape(size_t i) const {
    const char c = At(i + 1);
    // strchr also finds the terminating NUL of its list, so the second test keeps a backslash at
    // the end of the text from passing as an escape.
    if (std::strchr("'\"\\0abfnrtv", c) != nullptr && c != '\0') return i + 2;
    if (c == 'x') {
      size_t j = i + 2;
      while (j < i + 6 && IsHexDigit(At(j))) ++j;
      if (j == i + 2) throw Decline{};
      return j;
    }
    const size_t digits = c == 'u' ? 4 : c == 'U' ? 8 : 0;
    if (digits == 0) throw Decline{};
    for (size_t k = 0; k < digits; ++k) {
      if (!IsHexDigit(At(i + 2 + k))) throw Decline{};
    }
    return i + 2 + digits;
  }

  uint16_t RegularString() {
    size_t i = _pos + 1;
    while (true) {
      const char c = At(i);
      if (i >= _text.size() || c == '\r' || c == '\n') throw Decline{};
      if (c == '"') break;
      // Jumping over the whole escape keeps an escaped quote from ending the string.
      i = c == '\\' ? Escape(i) : i + 1;
    }
    _pos = i + 1;
    return L::REGULAR_STRING;
  }

  uint16_t VerbatimString() {
    size_t i = _pos + 2;
    while (true) {
      if (i >= _text.size()) throw Decline{};
      if (_text[i] == '"') {
        // A doubled quote is content: in @"a""b" the scan steps over both middle quotes and stops
        // at the last. Backslashes and line ends are ordinary characters here.
        if (At(i + 1) != '"') break;
        ++i;
      }
      ++i;
    }
    _pos = i + 1;
    return L::VERBATIUM_STRING;
  }

  // One character or escape between quotes; a hex escape takes as many digits as stand there.
  uint16_t Character() {
    size_t i = _pos + 1;
    const char c = At(i);
    if (i >= _text.size() || c == '\'' || c == '\r' || c == '\n') throw Decline{};
    const auto lead = static_cast<unsigned char>(c);
    // One UTF-16 code unit: a character of four bytes is two, which no rule takes.
    if (lead >= 0xF0) throw Decline{};
    // The lead byte alone gives the length, which holds because AcceptableUtf8 has already vetted
    // the text.
    i = c == '\\' ? Escape(i) : i + (lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1);
    if (At(i) != '\'' || i >= _text.size()) throw Decline{};
    _pos = i + 1;
    return L::CHARACTER_LITERAL;
  }

  // Picks the longest operator it knows from the next one or two characters. At the end of the
  // text d is NUL, so the one-character form is taken.
  uint16_t Punctuation() {
    const char c = _text[_pos];
    const char d = At(_pos + 1);
    auto take = [&](size_t width, uint16_t type) {
      _pos += width;
      return type;
    };
    switch (c) {
      case '{':
        return take(1, L::OPEN_BRACE);
      case '}':
        return take(1, L::CLOSE_BRACE);
      case '[':
        return take(1, L::OPEN_BRACKET);
      case ']':
        return take(1, L::CLOSE_BRACKET);
      case '(':
        return take(1, L::OPEN_PARENS);
      case ')':
        return take(1, L::CLOSE_PARENS);
      case '.':
        // A dot before a digit does not get here; Next sends .5 to Number.
        return take(1, L::DOT);
      case ',':
        return take(1, L::COMMA);
      case ';':
        return take(1, L::SEMICOLON);
      case '~':
        return take(1, L::TILDE);
      case ':':
        return d == ':' ? take(2, L::DOUBLE_COLON) : take(1, L::COLON);
      case '?':
        // There is no token for "?.": it comes out as INTERR and then DOT.
        return d == '?' ? take(2, L::OP_COALESCING) : take(1, L::INTERR);
      case '+':
        return d == '+'   ? take(2, L::OP_INC)
               : d == '=' ? take(2, L::OP_ADD_ASSIGNMENT)
                          : take(1, L::PLUS);
      case '-':
        return d == '-'   ? take(2, L::OP_DEC)
               : d == '=' ? take(2, L::OP_SUB_ASSIGNMENT)
               : d == '>' ? take(2, L::OP_PTR)
                          : take(1, L::MINUS);
      case '*':
        return d == '=' ? take(2, L::OP_MULT_ASSIGNMENT) : take(1, L::STAR);
      case '/':
        return d == '=' ? take(2, L::OP_DIV_ASSIGNMENT) : take(1, L::DIV);
      case '%':
        return d == '=' ? take(2, L::OP_MOD_ASSIGNMENT) : take(1, L::PERCENT);
      case '&':
        return d == '&'   ? take(2, L::OP_AND)
               : d == '=' ? take(2, L::OP_AND_ASSIGNMENT)
                          : take(1, L::AMP);
      case '|':
        return d == '|'   ? take(2, L::OP_OR)
               : d == '=' ? take(2, L::OP_OR_ASSIGNMENT)
                          : take(1, L::BITWISE_OR);
      case '^':
        return d == '=' ? take(2, L::OP_XOR_ASSIGNMENT) : take(1, L::CARET);
      case '!':
        return d == '=' ? take(2, L::OP_NE) : take(1, L::BANG);
      case '=':
        return d == '=' ? take(2, L::OP_EQ) : take(1, L::ASSIGNMENT);
      case '<':
        if (d == '<')
          return At(_pos + 2) == '=' ? take(3, L::OP_LEFT_SHIFT_ASSIGNMENT)
                                     : take(2, L::OP_LEFT_SHIFT);
        return d == '=' ? take(2, L::OP_LE) : take(1, L::LT);
      case '>':
        // Unlike "<<", a ">>" is left as two GT tokens, and ">>=" as GT and OP_GE.
        return d == '=' ? take(2, L::OP_GE) : take(1, L::GT);
      default:
        // "#" lines, a backslash, control characters: the generated lexer's to handle.
        throw Decline{};
    }
  }

  std::string_view _text;
  bool _ascii;
  size_t _pos = 0;
  uint32_t _units = 0;
  uint32_t _line = 1;
  uint32_t _column = 0;
};

// Whether the text beyond ASCII in [source] is all well-formed UTF-8 this lexer may take: no
// replacement character (it also stands for bytes that are not UTF-8), no byte order mark and
// none of the line separators the rules treat as line ends.
bool AcceptableUtf8(std::string_view source) {
  size_t i = 0;
  while (i < source.size()) {
    // DecodeUtf8 moves i past the character it reads, which is what brings the loop to its end.
    const char32_t cp = base::DecodeUtf8(source, i);
    if (cp == base::kReplacementCharacter || cp == 0xFEFF || cp == 0x85 || cp == 0x2028 ||
        cp == 0x2029) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<FastLexed> FastScriptLexer::Lex(std::string_view source) {
  bool ascii = true;
  for (char c : source) {
    const auto byte = static_cast<unsigned char>(c);
    // Refuses DEL and the control characters other than whitespace, even inside strings and
    // comments. The use of NUL as the end mark in At depends on this.
    if (byte == 0x7F || (byte < 0x20 && !IsWhitespace(c))) return std::nullopt;
    ascii = ascii && byte < 0x80;
  }
  // Plain ASCII skips the decoding pass.
  if (!ascii && !AcceptableUtf8(source)) return std::nullopt;
  try {
    return Lexer(source, ascii).Run();
  } catch (const Decline&) {
    return std::nullopt;
  }
}

}  // namespace qob
