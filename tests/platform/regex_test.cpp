/*
 * Pins down how the regular expression wrapper behaves: look-around, lazy and greedy matching,
 * groups, replacement templates and callbacks, empty matches, UTF-8 and the text of errors. Match
 * positions are counted in bytes, not characters.
 */
#include "platform/regex.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

using platform::Regex;
using platform::RegexError;
using platform::RegexMatch;
using platform::RegexOptions;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(Regex, LookBehindWithCallbackReplacement) {
  // Alias names follow a "$"; only the name is replaced, the marker stays.
  Regex alias(R"((?<=\$)\w+)");
  int calls = 0;
  std::string out =
      alias.Replace("$Game.Level = $Economy.Upgrades[0]; cost$", [&](const RegexMatch& m) {
        ++calls;
        return Upper(m.Value());
      });
  EXPECT_EQ(out, "$GAME.Level = $ECONOMY.Upgrades[0]; cost$");
  // "Upgrades" follows a dot and the last "$" has no name after it, so two names match and the
  // callback runs twice.
  EXPECT_EQ(calls, 2);
  // Negative look-behind: numbers not preceded by a minus sign.
  EXPECT_EQ(Regex(R"((?<!-)\b\d+)")
                .Replace("3 -4 5", [](const RegexMatch& m) { return "<" + m.Value() + ">"; }),
            "<3> -4 <5>");
}

TEST(Regex, LookAheadLazyAndSingleLine) {
  // Get has a space before its parenthesis, so the look-ahead refuses it. The parenthesis is
  // checked but not made part of the match.
  auto names = Regex(R"(\w+(?=\())").Matches("Print(1) + Get (2) + Set(3)");
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].Value(), "Print");
  EXPECT_EQ(names[1].Value(), "Set");

  EXPECT_EQ(Regex("<.+?>").Match("<a><b>")->Value(), "<a>");
  EXPECT_EQ(Regex("<.+>").Match("<a><b>")->Value(), "<a><b>");

  const std::string block = "/*first\nsecond*/x";
  // The dot stops at a newline unless Singleline is set. Multiline is a different switch: it lets
  // ^ match after a newline.
  EXPECT_FALSE(Regex(R"(/\*.*?\*/)").IsMatch(block));
  EXPECT_EQ(Regex(R"(/\*.*?\*/)", RegexOptions::Singleline).Match(block)->Value(),
            "/*first\nsecond*/");
  EXPECT_TRUE(Regex("^second", RegexOptions::Multiline).IsMatch(block));
  EXPECT_TRUE(Regex("PRINT", RegexOptions::IgnoreCase).IsMatch("print"));
}

TEST(Regex, GroupsByNumberAndName) {
  Regex r(R"((?<key>\w+)\s*=\s*(\d+)(x)?)");
  auto m = r.Match("  speed = 42;");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Index(), 2u);
  EXPECT_EQ(m->Length(), 10u);
  EXPECT_EQ(m->Group("key").value, "speed");
  // A named group also takes a number in pattern order: key is 1, so the digits are 2. An unset
  // group, an unknown number and an unknown name all report no success instead of raising an
  // error.
  EXPECT_EQ(m->Group(2).value, "42");
  EXPECT_FALSE(m->Group(3).success);
  EXPECT_FALSE(m->Group(9).success);
  EXPECT_FALSE(m->Group("nope").success);
  // "$$" yields one dollar sign, so "$2$$" is group 2 followed by "$".
  EXPECT_EQ(r.Replace("a=1 b=2", "${key}:$2$$"), "a:1$ b:2$");
  EXPECT_EQ(r.Replace("a=1 b=2", "[$0]", 1), "[a=1] b=2");
  // From byte 1 on there is no word followed by "=", so nothing matches.
  EXPECT_FALSE(r.Match("a=1", 1));
}

TEST(Regex, EmptyMatchesMoveOnByOneCharacter) {
  // "é" is two bytes; an empty match must not split it.
  auto all = Regex("x*").Matches("aé");
  // The empty matches sit at 0, 1 and 3, since "é" takes up bytes 1 and 2.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].Index(), 1u);
  EXPECT_EQ(all[2].Index(), 3u);
  EXPECT_EQ(Regex("x*").Replace("ab", "-"), "-a-b-");
  // After "aaa" the empty match at the very end is a match of its own.
  EXPECT_EQ(Regex("a*").Replace("baaa", "-"), "-b--");
}

TEST(Regex, UnicodeWordsAndInvalidInput) {
  EXPECT_EQ(Regex(R"(\w+)").Match("→ Café!")->Value(), "Café");
  // Invalid UTF-8 in the subject is skipped over, not an error.
  EXPECT_EQ(Regex(R"(\d+)").Match(std::string("\xff\xfe 12"))->Value(), "12");
  EXPECT_EQ(Regex(R"(\s*,\s*)").Split("a , b,c"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(Regex(Regex::Escape("a.b*(c)")).IsMatch("xa.b*(c)"));
  EXPECT_FALSE(Regex(Regex::Escape("a.b")).IsMatch("axb"));
}

TEST(Regex, BadPatternNamesThePositionAndReason) {
  try {
    Regex r("(unclosed");
    FAIL() << "compiled";
  } catch (const RegexError& e) {
    // Offset 9 is the length of the pattern: the missing parenthesis is noticed at its end.
    EXPECT_EQ(std::string(e.what()),
              "Invalid pattern '(unclosed' at offset 9: missing closing parenthesis");
  }
  Regex original("a+");
  Regex copy = original;
  EXPECT_EQ(copy.Match("caab")->Value(), "aa");
}

}  // namespace
