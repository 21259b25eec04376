// The QobScript lexer: token types, channels and modes for the forms scripts rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "antlr4-runtime.h"
#include "script/gen/CSharpLexer.h"
#include "script/lexer/script_char_stream.h"

namespace qob {
namespace {

using gen::CSharpLexer;

// Holds plain copies of a token's fields, because the token pointers belong to the token stream
// inside Lex and die with it when Lex returns.
struct LexedToken {
  std::string type;  // symbolic name
  // 0 is the channel the parser reads. The expectations below show whitespace on 1, comments on 2
  // and the words of directive lines on 3.
  size_t channel;
  std::string text;
  size_t line;
  size_t column;
  size_t index;
};

// Stores the lexer's error reports instead of printing them, so a test can compare their number
// through errors.size().
class CountingListener : public antlr4::BaseErrorListener {
 public:
  void syntaxError(antlr4::Recognizer*, antlr4::Token*, size_t line, size_t column,
                   const std::string& msg, std::exception_ptr) override {
    errors.push_back(std::to_string(line) + ":" + std::to_string(column) + " " + msg);
  }
  std::vector<std::string> errors;
};

// The tokens and the errors of one run, kept together since a dropped character leaves no token
// and shows only as an error.
struct Lexed {
  std::vector<LexedToken> tokens;
  std::vector<std::string> errors;
};

// Runs the lexer over the whole source and copies out what it produced. The declaration order
// matters: the lexer points at the stream and at the listener, and the token stream points at the
// lexer, so each must outlive its user.
Lexed Lex(const std::string& source) {
  ScriptCharStream stream(source);
  CSharpLexer lexer(&stream);
  CountingListener listener;
  // The runtime installs a console listener by default. Removing it first keeps expected errors
  // out of the test output.
  lexer.removeErrorListeners();
  lexer.addErrorListener(&listener);
  antlr4::CommonTokenStream tokens(&lexer);
  // Tokens are fetched lazily, so both the token list and the listener's errors are complete only
  // after fill() has reached the end of the input.
  tokens.fill();
  Lexed result;
  for (antlr4::Token* t : tokens.getTokens()) {
    // The stream ends with an EOF token. Leaving it out makes an empty source give an empty list
    // and lets token counts match the source text.
    if (t->getType() == antlr4::Token::EOF) continue;
    // The braces fill LexedToken by position, so the order here must follow the order of its
    // fields. getText() reads from the character stream, which is still alive at this point.
    result.tokens.push_back({std::string(lexer.getVocabulary().getSymbolicName(t->getType())),
                             t->getChannel(), t->getText(), t->getLine(),
                             t->getCharPositionInLine(), t->getTokenIndex()});
  }
  result.errors = listener.errors;
  return result;
}

// Every token as its type, followed by ":channel" when it is not on the parser's channel.
std::string Shape(const std::string& source) {
  std::string shape;
  for (const LexedToken& t : Lex(source).tokens) {
    if (!shape.empty()) shape += ' ';
    shape += t.type;
    // "a / b" thus gives "IDENTIFIER WHITESPACES:1 DIV WHITESPACES:1 IDENTIFIER": the two blanks
    // carry channel 1, and the tokens the parser sees carry no suffix.
    if (t.channel != 0) shape += ":" + std::to_string(t.channel);
  }
  return shape;
}

struct ShapeCase {
  const char* source;
  const char* shape;
};

// EXPECT_EQ rather than ASSERT_EQ lets the remaining rows run after a mismatch, and the appended
// source tells which row failed. Shape ignores errors, so a row passes even if characters were
// dropped on the way.
void ExpectShapes(const std::vector<ShapeCase>& cases) {
  for (const ShapeCase& c : cases) EXPECT_EQ(Shape(c.source), c.shape) << "source: " << c.source;
}

// A slash touching a name is part of it, so "a/b" is one token and division between names needs
// blanks. "x//note" is likewise a single name, not a name and a comment. "10/2" still divides
// because a number cannot take the slash in.
TEST(LexerTest, NamesMayHoldDollarAtAndSlash) {
  ExpectShapes({
      {"a/b", "IDENTIFIER"},
      {"a / b", "IDENTIFIER WHITESPACES:1 DIV WHITESPACES:1 IDENTIFIER"},
      {"10/2", "INTEGER_LITERAL DIV INTEGER_LITERAL"},
      {"x//note", "IDENTIFIER"},
      {"x //note", "IDENTIFIER WHITESPACES:1 SINGLE_LINE_COMMENT:2"},
      {"$score", "IDENTIFIER"},
      {"@Hud/Panel/Button", "IDENTIFIER"},
      {"$", "IDENTIFIER"},
      {"@", "IDENTIFIER"},
      {"_x1", "IDENTIFIER"},
      {"if", "IF"},
      {"@if", "IDENTIFIER"},
      {"iffy", "IDENTIFIER"},
      {"format", "IDENTIFIER"},
      {"If", "IDENTIFIER"},
      {"$\"x\"", "IDENTIFIER REGULAR_STRING"},
  });
  // The leading @ and the slashes stay in the token text; the lexer does not strip them.
  EXPECT_EQ(Lex("@Hud/Panel/Button").tokens[0].text, "@Hud/Panel/Button");
}

TEST(LexerTest, EveryKeywordIsItsOwnTokenAndCaseSensitive) {
  const std::vector<std::string> keywords = {
      "__arglist", "as",      "bool",     "break", "by",     "byte",   "case",  "char",
      "continue",  "decimal", "default",  "do",    "double", "else",   "false", "fixed",
      "float",     "for",     "foreach",  "if",    "in",     "int",    "is",    "long",
      "new",       "null",    "object",   "out",   "ref",    "return", "sbyte", "select",
      "short",     "string",  "switch",   "true",  "typeof", "uint",   "ulong", "ushort",
      "using",     "var",     "function", "void",  "when",   "where",  "while"};
  // Guards the list itself: a word lost in an edit would otherwise shrink the coverage without
  // failing.
  ASSERT_EQ(keywords.size(), 47u);
  for (const std::string& word : keywords) {
    // Token names are the upper-case keywords, except that __arglist loses its underscores. "null"
    // becomes "NULL" here, although the C++ constant is NULL_.
    std::string expected = word == "__arglist" ? "ARGLIST" : word;
    // std::toupper is defined only for unsigned char values and EOF, hence the inner cast.
    for (char& ch : expected) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(Shape(word), expected);
    std::string capitalised = word;
    capitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitalised[0])));
    // __arglist starts with an underscore, which has no upper case. The word stays unchanged and
    // is still a keyword, so the identifier check must skip it.
    if (capitalised != word) {
      EXPECT_EQ(Shape(capitalised), "IDENTIFIER") << capitalised;
    }
    // The longest match wins over the keyword: "intx" is one name, not INT followed by a name.
    EXPECT_EQ(Shape(word + "x"), "IDENTIFIER") << word;
  }
}

// A dot after an integer needs a digit to make a real number. With a name after it, number, dot
// and name form one LITERAL_ACCESS, so "1.f" is a member read while "5f" is a real. The "#30" form
// joins only a fraction without exponent and without a blank; in "1#5" and "1.5e3#2" the sharp
// starts directive mode instead, which is why the digits after it are DIGITS on channel 3.
TEST(LexerTest, NumbersWithSuffixesAndMemberReads) {
  ExpectShapes({
      {"0x1F", "HEX_INTEGER_LITERAL"},
      {"0XffUL", "HEX_INTEGER_LITERAL"},
      {"5", "INTEGER_LITERAL"},
      {"5L", "INTEGER_LITERAL"},
      {"5UL", "INTEGER_LITERAL"},
      {"5lu", "INTEGER_LITERAL"},
      {"5u", "INTEGER_LITERAL"},
      {"5f", "REAL_LITERAL"},
      {"2m", "REAL_LITERAL"},
      {"1e5", "REAL_LITERAL"},
      {"1E+5d", "REAL_LITERAL"},
      {".5", "REAL_LITERAL"},
      {"1.5", "REAL_LITERAL"},
      {"1.5e-3F", "REAL_LITERAL"},
      {"1.f", "LITERAL_ACCESS"},
      {"5.ToString", "LITERAL_ACCESS"},
      {"5L.x", "LITERAL_ACCESS"},
      {"1.@if", "LITERAL_ACCESS"},
      {"1.5#30", "HUGENUMBER_LITERAL"},
      {"1.5 #30", "REAL_LITERAL WHITESPACES:1 SHARP DIGITS:3"},
      {"1#5", "INTEGER_LITERAL SHARP DIGITS:3"},
      {"1.5e3#2", "REAL_LITERAL SHARP DIGITS:3"},
  });
}

// The sources are escaped twice, once for C++ and once for the script: the first row is the script
// text "a\"b\\". A verbatim string writes a quote by doubling it and may run over a line break.
TEST(LexerTest, StringsAndCharacters) {
  ExpectShapes({
      {"\"a\\\"b\\\\\"", "REGULAR_STRING"},
      {"\"\\x41\\u0041\\U00000041\"", "REGULAR_STRING"},
      {"@\"a\"\"b\"", "VERBATIUM_STRING"},
      {"@\"line\nbreak\"", "VERBATIUM_STRING"},
      {"'\\n'", "CHARACTER_LITERAL"},
      {"'x'", "CHARACTER_LITERAL"},
      {"'\\''", "CHARACTER_LITERAL"},
      {"'\\u0041'", "CHARACTER_LITERAL"},
  });
  // The text is the raw source with its @, outer quotes and doubled quotes, so decoding is left to
  // whoever uses the token.
  EXPECT_EQ(Lex("@\"a\"\"b\"").tokens[0].text, "@\"a\"\"b\"");
}

// ">>" is never one token, so the two closers of "List<List<int>>" arrive as separate GT tokens.
// By longest match ">>=" splits into GT and OP_GE, whereas "<<=" is a single token. The blank in
// "x /=2" matters because a slash touching the name could be taken into it.
TEST(LexerTest, OperatorsThatTheParserJoinsStaySeparate) {
  ExpectShapes({
      {"=>", "ASSIGNMENT GT"},
      {"a>>b", "IDENTIFIER GT GT IDENTIFIER"},
      {"a>>=b", "IDENTIFIER GT OP_GE IDENTIFIER"},
      {"List<List<int>>", "IDENTIFIER LT IDENTIFIER LT INT GT GT"},
      {"a<<=b", "IDENTIFIER OP_LEFT_SHIFT_ASSIGNMENT IDENTIFIER"},
      {"::", "DOUBLE_COLON"},
      {"??", "OP_COALESCING"},
      {"->", "OP_PTR"},
      {"++--", "OP_INC OP_DEC"},
      {"&&||", "OP_AND OP_OR"},
      {"==!=<=>=", "OP_EQ OP_NE OP_LE OP_GE"},
      {"+=-=*=", "OP_ADD_ASSIGNMENT OP_SUB_ASSIGNMENT OP_MULT_ASSIGNMENT"},
      {"%=&=|=^=", "OP_MOD_ASSIGNMENT OP_AND_ASSIGNMENT OP_OR_ASSIGNMENT OP_XOR_ASSIGNMENT"},
      {"x /=2", "IDENTIFIER WHITESPACES:1 OP_DIV_ASSIGNMENT INTEGER_LITERAL"},
      {"{}[]().,:;",
       "OPEN_BRACE CLOSE_BRACE OPEN_BRACKET CLOSE_BRACKET OPEN_PARENS CLOSE_PARENS "
       "DOT COMMA COLON SEMICOLON"},
      {"+-*%&|^!~=<>?",
       "PLUS MINUS STAR PERCENT AMP BITWISE_OR CARET BANG TILDE ASSIGNMENT LT GT "
       "INTERR"},
  });
}

TEST(LexerTest, CommentsAndWhitespaceLeaveTheParserChannel) {
  ExpectShapes({
      {"/* a // b \n c */", "DELIMITED_COMMENT:2"},
      {"/* a /* b */ c */", "DELIMITED_COMMENT:2 WHITESPACES:1 IDENTIFIER WHITESPACES:1 STAR DIV"},
      {"/** doc */", "DELIMITED_DOC_COMMENT:2"},
      {"/**/", "DELIMITED_COMMENT:2"},
      {"/// doc\nx", "SINGLE_LINE_DOC_COMMENT:2 WHITESPACES:1 IDENTIFIER"},
      {"// c\r\nx", "SINGLE_LINE_COMMENT:2 WHITESPACES:1 IDENTIFIER"},
      // An unterminated comment falls back to the operators it starts with.
      {"/* x", "DIV STAR WHITESPACES:1 IDENTIFIER"},
      {"/* a */ /* b", "DELIMITED_COMMENT:2 WHITESPACES:1 DIV STAR WHITESPACES:1 IDENTIFIER"},
      {"/* a /* b */", "DELIMITED_COMMENT:2"},
      {"/**/ /** x", "DELIMITED_COMMENT:2 WHITESPACES:1 DIV STAR STAR WHITESPACES:1 IDENTIFIER"},
      // No-break space, ideographic space, form feed and the Unicode line separators.
      {"a\u00A0b\u3000c\fd",
       "IDENTIFIER WHITESPACES:1 IDENTIFIER WHITESPACES:1 IDENTIFIER "
       "WHITESPACES:1 IDENTIFIER"},
      {"a\u2028b\u0085c", "IDENTIFIER WHITESPACES:1 IDENTIFIER WHITESPACES:1 IDENTIFIER"},
  });
}

TEST(LexerTest, DirectiveLinesHideEverythingAfterTheSharp) {
  ExpectShapes({
      {"#region Setup\nx", "SHARP REGION:3 TEXT:3 DIRECTIVE_NEW_LINE:3 IDENTIFIER"},
      {"#endregion\nx", "SHARP ENDREGION:3 DIRECTIVE_NEW_LINE:3 IDENTIFIER"},
      {"#pragma warning disable 1\r\nx", "SHARP PRAGMA:3 TEXT:3 DIRECTIVE_NEW_LINE:3 IDENTIFIER"},
      {"#error stop here", "SHARP ERROR:3 TEXT:3"},
      {"#if DEBUG && !X\ny",
       "SHARP IF:3 DIRECTIVE_WHITESPACES:1 CONDITIONAL_SYMBOL:3 DIRECTIVE_WHITESPACES:1 OP_AND:3 "
       "DIRECTIVE_WHITESPACES:1 BANG:3 CONDITIONAL_SYMBOL:3 DIRECTIVE_NEW_LINE:3 IDENTIFIER"},
      {"#elif (A == true) || B != false",
       "SHARP ELIF:3 DIRECTIVE_WHITESPACES:1 OPEN_PARENS:3 CONDITIONAL_SYMBOL:3 "
       "DIRECTIVE_WHITESPACES:1 OP_EQ:3 DIRECTIVE_WHITESPACES:1 TRUE:3 CLOSE_PARENS:3 "
       "DIRECTIVE_WHITESPACES:1 OP_OR:3 DIRECTIVE_WHITESPACES:1 CONDITIONAL_SYMBOL:3 "
       "DIRECTIVE_WHITESPACES:1 OP_NE:3 DIRECTIVE_WHITESPACES:1 FALSE:3"},
      {"#define X // note\nx",
       "SHARP DEFINE:3 DIRECTIVE_WHITESPACES:1 CONDITIONAL_SYMBOL:3 DIRECTIVE_WHITESPACES:1 "
       "SINGLE_LINE_COMMENT:2 DIRECTIVE_NEW_LINE:3 IDENTIFIER"},
      {"#line 5 \"f.cs\"",
       "SHARP LINE:3 DIRECTIVE_WHITESPACES:1 DIGITS:3 DIRECTIVE_WHITESPACES:1 "
       "STRING:3"},
      {"#line default hidden",
       "SHARP LINE:3 DIRECTIVE_WHITESPACES:1 DEFAULT:3 "
       "DIRECTIVE_WHITESPACES:1 DIRECTIVE_HIDDEN:3"},
      {"#undef X\n#else\n#endif",
       "SHARP UNDEF:3 DIRECTIVE_WHITESPACES:1 CONDITIONAL_SYMBOL:3 "
       "DIRECTIVE_NEW_LINE:3 SHARP ELSE:3 DIRECTIVE_NEW_LINE:3 SHARP "
       "ENDIF:3"},
      // "regionx" is one word, not the region keyword.
      {"#regionx y", "SHARP CONDITIONAL_SYMBOL:3 DIRECTIVE_WHITESPACES:1 CONDITIONAL_SYMBOL:3"},
  });
}

TEST(LexerTest, UnmatchedCharactersAreReportedAndSkipped) {
  // Adds an error count to the shape, since the shape alone cannot show that something was
  // dropped.
  struct Case {
    const char* source;
    const char* shape;
    size_t errors;
  };
  // "'ab'" gives two errors, one for each quote, with the name between them kept. A dropped
  // character also separates its neighbours: "a ` b" has two WHITESPACES in a row, and "a.b" in a
  // condition becomes two symbols.
  const std::vector<Case> cases = {
      {"'ab'", "IDENTIFIER", 2},
      {"\"abc", "IDENTIFIER", 1},
      {"a ` b", "IDENTIFIER WHITESPACES:1 WHITESPACES:1 IDENTIFIER", 1},
      {"\\", "", 1},
      // Characters of a directive line that no directive rule matches disappear as well.
      {"#if a.b\nx",
       "SHARP IF:3 DIRECTIVE_WHITESPACES:1 CONDITIONAL_SYMBOL:3 CONDITIONAL_SYMBOL:3 "
       "DIRECTIVE_NEW_LINE:3 IDENTIFIER",
       1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shape(c.source), c.shape) << c.source;
    EXPECT_EQ(Lex(c.source).errors.size(), c.errors) << c.source;
  }
  // Lexing resumes right after the dropped character, on the same line and column count.
  const Lexed resumed = Lex("'ab' x");
  // The tokens are ab, a blank and x. The quotes fill columns 0 and 3 although they yield no
  // token, which puts ab at 1 and x at 5. The assertion stops the test before a bad index is read.
  ASSERT_EQ(resumed.tokens.size(), 3u);
  EXPECT_EQ(resumed.tokens[0].text, "ab");
  EXPECT_EQ(resumed.tokens[0].column, 1u);
  EXPECT_EQ(resumed.tokens[2].column, 5u);
}

// The rows marked as dropped have the same shape as accepted ones, because the x before the
// character is a name by itself. Telling them apart takes the error count, as the last check does.
TEST(LexerTest, UnicodeLettersAndTheExactShortClasses) {
  ExpectShapes({
      {"\u00e9t\u00e9", "IDENTIFIER"},  // Ll
      {"\u540d\u524d", "IDENTIFIER"},   // Lo
      {"\u01c5x", "IDENTIFIER"},        // Lt
      {"x\u0663", "IDENTIFIER"},        // Nd
      {"\u2160x", "IDENTIFIER"},        // Nl, inside the listed range
      {"x\u0301", "IDENTIFIER"},        // Mn, inside U+0300-U+0310
      {"x\u0903", "IDENTIFIER"},        // Mc
      {"x\u00ad", "IDENTIFIER"},        // Cf
      {"x\u203fy", "IDENTIFIER"},       // Pc
      {"x\\u0041y", "IDENTIFIER"},      // an escape inside a name
      {"x\u0311", "IDENTIFIER"},        // Mn outside the range: dropped
      {"x\u2170", "IDENTIFIER"},        // Nl outside the ranges: dropped
      {"\u00ef\u00bb\u00bfx", "BYTE_ORDER_MARK IDENTIFIER"},
      {"\xEF\xBB\xBFx", "IDENTIFIER"},  // a real byte order mark is dropped by the stream
  });
  // An escape in a name is accepted but not decoded, so this name keeps the six characters of the
  // escape and does not equal "xAy" as text.
  EXPECT_EQ(Lex("x\\u0041y").tokens[0].text, "x\\u0041y");
  EXPECT_EQ(Lex("x\u0311").errors.size(), 1u);
}

TEST(LexerTest, TextBeyondTheBasicPlaneIsTwoCodeUnits) {
  // Two surrogates, neither a letter: each is reported and skipped in code...
  const Lexed code = Lex("x\U0001F600y");
  ASSERT_EQ(code.tokens.size(), 2u);
  EXPECT_EQ(code.errors.size(), 2u);
  // Columns count UTF-16 code units: x is at 0, the two surrogates at 1 and 2, and y at 3.
  EXPECT_EQ(code.tokens[1].column, 3u);
  // ...while strings and comments keep them, and give the exact source text back.
  const Lexed text = Lex("\"\U0001F600\" // \U0001F600");
  // The string, the blank and the comment. Inside the first and last, the surrogate pair is joined
  // again when the text is turned back into UTF-8.
  ASSERT_EQ(text.tokens.size(), 3u);
  EXPECT_EQ(text.tokens[0].type, "REGULAR_STRING");
  EXPECT_EQ(text.tokens[0].text, "\"\U0001F600\"");
  EXPECT_EQ(text.tokens[2].text, "// \U0001F600");
  EXPECT_TRUE(text.errors.empty());
}

// Malformed bytes must not stop the lexer or spoil what follows. Only the first and last tokens
// are checked, leaving the split of the broken middle open. The cut-off sequence E2 82 gives two
// replacement characters, one per byte.
TEST(LexerTest, InvalidUtf8BecomesReplacementCharacters) {
  const Lexed lexed = Lex("a \xC3\x28 \xFF\xFE \"\xE2\x82\"");
  ASSERT_FALSE(lexed.tokens.empty());
  EXPECT_EQ(lexed.tokens.front().type, "IDENTIFIER");
  EXPECT_EQ(lexed.tokens.back().type, "REGULAR_STRING");
  EXPECT_EQ(lexed.tokens.back().text, "\"\uFFFD\uFFFD\"");
}

TEST(LexerTest, TokensCarryLineColumnAndIndexOverAllChannels) {
  const Lexed lexed = Lex("a /*c*/ b\r\n  c");
  ASSERT_EQ(lexed.tokens.size(), 7u);
  const LexedToken& b = lexed.tokens[4];
  EXPECT_EQ(b.text, "b");
  EXPECT_EQ(b.index, 4u);
  EXPECT_EQ(b.line, 1u);
  EXPECT_EQ(b.column, 8u);
  const LexedToken& c = lexed.tokens[6];
  EXPECT_EQ(c.line, 2u);
  EXPECT_EQ(c.column, 2u);
}

TEST(LexerTest, VocabularyRuleAndModeNames) {
  // The names are fixed tables of the lexer, so an empty source is enough and no token is ever
  // requested.
  ScriptCharStream stream("");
  CSharpLexer lexer(&stream);
  const antlr4::dfa::Vocabulary& vocabulary = lexer.getVocabulary();
  // The constant has a trailing underscore because NULL is a macro in C++; the symbolic name does
  // not carry it.
  EXPECT_EQ(vocabulary.getSymbolicName(CSharpLexer::NULL_), "NULL");
  EXPECT_EQ(vocabulary.getLiteralName(CSharpLexer::NULL_), "'null'");
  EXPECT_EQ(vocabulary.getLiteralName(CSharpLexer::ARGLIST), "'__arglist'");
  EXPECT_EQ(vocabulary.getLiteralName(CSharpLexer::OP_ADD_ASSIGNMENT), "'+='");
  EXPECT_EQ(vocabulary.getLiteralName(CSharpLexer::OP_LEFT_SHIFT_ASSIGNMENT), "'<<='");
  // A token type without one fixed spelling has an empty literal name.
  EXPECT_EQ(vocabulary.getLiteralName(CSharpLexer::IDENTIFIER), "");
  // Token type 0 is the runtime's invalid type, so real token names start at index 1.
  EXPECT_EQ(lexer.getTokenNames().at(0), "<INVALID>");
  EXPECT_EQ(lexer.getTokenNames().at(CSharpLexer::IDENTIFIER), "IDENTIFIER");
  // The position in this list is the mode's number, so the order is part of the check.
  EXPECT_EQ(lexer.getModeNames(),
            (std::vector<std::string>{"DEFAULT_MODE", "DIRECTIVE_MODE", "DIRECTIVE_TEXT"}));
  const auto& rules = lexer.getRuleNames();
  ASSERT_GE(rules.size(), 3u);
  // Rule names are indexed by rule and not by token type, so index 0 is a real rule here.
  EXPECT_EQ(rules[0], "BYTE_ORDER_MARK");
  EXPECT_EQ(rules[6], "SHARP");
  EXPECT_EQ(rules[7], "ARGLIST");
}

}  // namespace
}  // namespace qob
