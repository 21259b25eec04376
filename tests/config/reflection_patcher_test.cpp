// The rewrite of configuration code: aliases at the head of paths only, never inside string
// literals, chains to a depth of eleven passes, scene paths, and big-number literals.
#include "config_test_support.h"

#include <string>

namespace {

class ReflectionPatcherTest : public ConfigFixture {};

struct RewriteCase {
  std::string code, expected;
};

TEST_F(ReflectionPatcherTest, AliasesReplaceTheHeadOfPathsOutsideStrings) {
  ReflectionPatcher::AddAlias("Game", "GameManager");
  ReflectionPatcher::AddAlias("Economy", "Game.EconomySettings");
  ReflectionPatcher::AddAlias("Upgrades", "Economy.Upgrades");
  ReflectionPatcher::AddAlias("Machine", "/World/Printer1");
  const RewriteCase cases[] = {
      {"Economy.Ratio = 2", "GameManager.EconomySettings.Ratio = 2"},
      {"Upgrades[2].BaseCost = 5", "GameManager.EconomySettings.Upgrades[2].BaseCost = 5"},
      {"Game.Economy = Economy", "GameManager.Economy = GameManager.EconomySettings"},
      {"MyEconomy.x = Economy2", "MyEconomy.x = Economy2"},
      {"x = (Game)", "x = (GameManager)"},
      {"x=Game", "x=GameManager"},
      {"s = \"Game\" + Game", "s = \"Game\" + GameManager"},
      // Quotes are only counted: an escaped one counts too, so this one looks inside.
      {"s = \"a\\\"\" + Game", "s = \"a\\\"\" + Game"},
      {"Machine.name = \"p\"", "@World/Printer1.name = \"p\""},
      {"", ""},
  };
  for (const RewriteCase& c : cases)
    EXPECT_EQ(ReflectionPatcher::SubstitutesAliases(c.code, false), c.expected) << c.code;
}

TEST_F(ReflectionPatcherTest, BigNumbersBecomeCallsOnlyWhenAnAliasExists) {
  const RewriteCase withoutAliases[] = {{"x = 1.5#3", "x = 1.5#3"}};
  for (const RewriteCase& c : withoutAliases)
    EXPECT_EQ(ReflectionPatcher::SubstitutesAliases(c.code, true), c.expected);

  ReflectionPatcher::AddAlias("G", "Game");
  const RewriteCase cases[] = {
      {"G.Cost = 1.5#3", "Game.Cost = HugeNumber.FromString(\"1.5#3\")"},
      {"x = -12#0", "x = -HugeNumber.FromString(\"12#0\")"},
      {"x = 1,5#2", "x = HugeNumber.FromString(\"1,5#2\")"},
      {"s = \"7#1\"", "s = \"HugeNumber.FromString(\"7#1\")\""},  // strings are not looked at
      {"x = 1.5", "x = 1.5"},
  };
  for (const RewriteCase& c : cases)
    EXPECT_EQ(ReflectionPatcher::SubstitutesAliases(c.code, true), c.expected) << c.code;
  EXPECT_EQ(ReflectionPatcher::SubstitutesAliases("x = 1.5#3", false), "x = 1.5#3");
}

TEST_F(ReflectionPatcherTest, ChainsExpandForElevenPassesAtMost) {
  // A chain of eleven aliases resolves fully; a twelfth link is left after eleven passes.
  for (int i = 0; i < 12; ++i)
    ReflectionPatcher::AddAlias("A" + std::to_string(i), "A" + std::to_string(i + 1));
  EXPECT_EQ(ReflectionPatcher::SubstitutesAliases("A1.x", false), "A12.x");
  EXPECT_EQ(ReflectionPatcher::SubstitutesAliases("A0.x", false), "A11.x");

  ReflectionPatcher::ClearAliases();
  ReflectionPatcher::AddAlias("Ping", "Pong");
  ReflectionPatcher::AddAlias("Pong", "Ping");
  // Eleven passes of swapping: an odd number, so the name ends swapped.
  EXPECT_EQ(ReflectionPatcher::SubstitutesAliases("Ping.x = Pong", false), "Pong.x = Ping");
}

TEST_F(ReflectionPatcherTest, ALaterAliasOfTheSameNameReplacesTheEarlier) {
  ReflectionPatcher::AddAlias("G", "First");
  EXPECT_EQ(ReflectionPatcher::SubstitutesAliases("G.x", false), "First.x");
  ReflectionPatcher::AddAlias("G", "Second");  // drops the compiled pattern
  ReflectionPatcher::AddAlias("H", "Third");
  EXPECT_EQ(ReflectionPatcher::SubstitutesAliases("G.x + H", false), "Second.x + Third");
  EXPECT_EQ(ReflectionPatcher::Aliases().size(), 2u);
}

TEST_F(ReflectionPatcherTest, NamesWithPatternCharactersMatchThemselves) {
  ReflectionPatcher::AddAlias("a+b", "sum");
  ReflectionPatcher::AddAlias("(", "paren");
  ReflectionPatcher::AddAlias("G", "Game");
  EXPECT_EQ(ReflectionPatcher::SubstitutesAliases("x = a+b; y = aab; G.z = 1", false),
            "x = sum; y = aab; Game.z = 1");
}

}  // namespace
