// The hand-written lexer against the generated one: wherever it does not decline, its records
// (type, channel, character span, line, column) are the generated lexer's, token for token.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/ast/script_parser.h"
#include "script/gen/CSharpLexer.h"
#include "script/lexer/fast_script_lexer.h"
#include "shipped_scripts.h"

namespace qob {
namespace {

std::string Describe(const std::vector<LexedToken>& tokens) {
  std::string out;
  for (const LexedToken& t : tokens) {
    out += std::to_string(t.type) + "/" + std::to_string(t.channel) + "[" +
           std::to_string(t.start) + "," + std::to_string(t.end) + ")@" + std::to_string(t.line) +
           ":" + std::to_string(t.column) + " ";
  }
  return out;
}

// True when the hand-written lexer took [source]; then its records must be the generated ones.
bool SameRecords(const std::string& source) {
  std::optional<FastLexed> fast = FastScriptLexer::Lex(source);
  if (!fast) return false;
  EXPECT_EQ(Describe(fast->tokens), Describe(ScriptParser::GeneratedLexerRecords(source)))
      << source;
  return true;
}

TEST(FastLexerTest, LexicalCornersGiveTheGeneratedRecords) {
  const std::vector<std::string> sources = {
      // numbers: longest match over the integer, hex and real rules
      "1 1.5 .5 5f 5d 5m 5e3 5E+3f 1.5e-3d 5e 5e+ 0x1F 0x1Fu 0x 5ul 5LU 5lu 5L 5uL 1..2 007",
      "a = 1.5f*2; b = 10-2.5; c = 0xffUL; d = 12.25M;",
      // names: "@" and "$" starts, "/" inside, keywords only as whole words
      "@if $x a/b x//c int/x @@a _ @ $ intx in int inx @Hud/Panel/Button __arglist var",
      // comments and whitespace: lines move on at \n alone
      "a // line\r\nb /// doc\nc /* block\n over lines */ d /*/ still */ e",
      "x\r\ry\n\n\tz\v\fw\r\n",
      // strings and characters with every kind of escape
      "\"a\\\"b\" \"\\x41B\" \"\\u0041\\U00000041\" \"\\0\\a\\b\\f\\n\\r\\t\\v\\\\\" \"\"",
      "@\"a\"\"b\nc\" @\"\" 'a' '\\'' '\\x41' '\\x4142' '\\u0041' '\"' ' '",
      // operators, including the ones the parser joins from two tokens
      "a??b a->b x<<=1 a::b x=>y a>>=1 a>>b a!==b a&&b||c a&=b|=c^=d%=e/=f*=g-=h+=i ++ --",
      // text beyond ASCII in strings, characters and comments, counted in UTF-16 code units
      "s = \"\xc3\xbc\xe2\x82\xac\"; c = '\xc3\xa9'; d = '\xe2\x82\xac'; // \xc3\xbc\n x = 1;",
      "/* \xf0\x9f\x98\x80 */ a = @\"\xf0\x9f\x98\x80\n\xc3\xbc\" + \"\xf0\x9f\x98\x80\"; b = 2;",
      "",
      "   ",
  };
  for (const std::string& source : sources) {
    EXPECT_TRUE(SameRecords(source)) << "declined: " << source;
  }
}

TEST(FastLexerTest, WhatItDoesNotHandleIsHandedBack) {
  const std::vector<std::string> sources = {
      "#define X",
      "/** doc */",
      "/* open",
      "\"open",
      "'ab'",
      "\"\\q\"",
      "5.ToString",
      "1.5#30",
      "a\\u0041",
      "\xc3\xbc = 1;",
      "'\xf0\x9f\x98\x80'",
      "\"\xff\"",
      "\"a\xe2\x80\xa8\"",
      "x\xc2\xa0= 1;",
      "x = 1;\x01",
      "\"a\nb\"",
      "''",
      "x ` y",
      "\xef\xbb\xbfx = 1;",
  };
  for (const std::string& source : sources) {
    EXPECT_FALSE(FastScriptLexer::Lex(source).has_value()) << source;
  }
}

TEST(FastLexerTest, ShippedScriptsAndTheirMutantsGiveTheGeneratedRecords) {
  const std::vector<Source> shipped = ShippedScripts();
  size_t taken = 0;
  for (const Source& s : shipped) taken += SameRecords(s.text) ? 1 : 0;
  EXPECT_EQ(taken, shipped.size());
  for (const Source& s : Mutants(shipped, 10000)) SameRecords(s.text);
}

}  // namespace
}  // namespace qob
