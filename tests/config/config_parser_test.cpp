// The configuration text: every line form and its messages, comments and strings, sections,
// panel and set tags, versions and the dump.
#include "config_test_support.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// One input text with all the log lines and the dump it must give; the name only labels a failure.
// An empty message list means the parse logs nothing at all, not even a warning.
struct ParseCase {
  const char* name;
  std::string text;
  Lines messages;
  std::string dump;
};

// The tables of ConfigManager are static, so the fixture's reset member empties them before and
// after each test; otherwise sets, panels and aliases would leak from one test into the next.
class ConfigParserTest : public ConfigFixture {};

TEST_F(ConfigParserTest, LineFormsAndTheirMessages) {
  const ParseCase cases[] = {
      {"patch with trailing ; and :",
       "  Game.A = 1;;:\t\nGame.B = 2:",
       {},
       "config global:\n  Game.A = 1\n  Game.B = 2\n"},
      {"patch without equal",
       "Game.A 1",
       {"[error] CFG> Line 1 : Unrecognized sequence\nGame.A 1"},
       "config global:\n"},
      {"set followed by a target reads as a set line",
       "set Value = 3",
       {"[error] CFG> Line 1 : Syntax error\nset Value = 3"},
       "config global:\n"},
      {"run without name",
       "run",
       {"[error] CFG> Line 1 : Missing script name\nrun"},
       "config global:\n"},
      {"run with a name", "RUN first extra", {}, "config global:\n  run first\n"},
      {"alias word counts",
       "#alias A\n#alias A B C\n#ALIAS Ok Target",
       {"[error] CFG> Line 1 : Syntax error\n#alias A",
        "[error] CFG> Line 2 : Syntax error\n#alias A B C"},
       "config global:\n"},
      {"panel and config without a name",
       "panel\nconfig:",
       {"[error] CFG> Line 1 : Syntax error\npanel", "[error] CFG> Line 2 : Syntax error\nconfig:"},
       "config global:\n"},
      {"set of an unknown set",
       "panel P\nset missing",
       {"[error] CFG> Line 2 : Invalid Config Set [missing]\nset missing"},
       "config global:\npanel P:\n"},
      {"set line word count",
       "config a\nconfig b\nset a extra\nset",
       {"[error] CFG> Line 3 : Syntax error\nset a extra",
        "[error] CFG> Line 4 : Syntax error\nset"},
       "config global:\n"},
      {"a lone keyword keeps its case",
       "Panel",
       {"[error] CFG> Line 1 : Unrecognized sequence\nPanel"},
       "config global:\n"},
      {"keywords in any case with more words",
       "CONFIG Hard\nx = 1\nPANEL A 10\nSet Hard",
       {},
       "config global:\npanel A:\n  config Hard:\n    x = 1\n"},
      {"lines starting with // after trimming", "  //x = 1\n;", {}, "config global:\n"},
  };
  for (const ParseCase& c : cases) {
    // Parse has to come before Dump, which reads the tables the parse filled. The cases share one
    // fixture, so each parse must also clear what the case before it left.
    EXPECT_EQ(Parse(c.text), c.messages) << c.name;
    EXPECT_EQ(Dump(), c.dump) << c.name;
  }
}

// Comment markers count only outside string literals, both the plain form with backslash escapes
// and the @ form with doubled quotes. The dump shows the remaining code with its strings unchanged
// and the spaces at the line's ends trimmed.
TEST_F(ConfigParserTest, CommentsAndStrings) {
  const ParseCase cases[] = {
      {"line comment after a patch",
       "a = 1 // note\nb = 2",
       {},
       "config global:\n  a = 1\n  b = 2\n"},
      {"comment markers inside strings survive",
       "s = \"http://host/x\" // gone\nt = @\"a\"\"//b\"\" /*c*/\"",
       {},
       "config global:\n  s = \"http://host/x\"\n  t = @\"a\"\"//b\"\" /*c*/\"\n"},
      {"escaped quote in a string",
       "s = \"a\\\"//b\" // c\n",
       {},
       "config global:\n  s = \"a\\\"//b\"\n"},
      {"only comments", "// a\n/* b\n c */\n// d\n", {}, "config global:\n"},
      {"comment on the last line without a line end stays, and is skipped",
       "a = 1\n// last",
       {},
       "config global:\n  a = 1\n"},
      {"block comment inside a line", "a /* x */= 1", {}, "config global:\n  a = 1\n"},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(Parse(c.text), c.messages) << c.name;
    EXPECT_EQ(Dump(), c.dump) << c.name;
  }
}

TEST_F(ConfigParserTest, LineNumbersFollowTheTextAfterCommentRemoval) {
  // A line comment keeps its line end; a block comment removes the two it spans.
  Lines messages = Parse("// one\nbad1\n/* a\nb\nc */ bad2\nbad3\r\nbad4\rbad5");
  EXPECT_EQ(messages, (Lines{"[error] CFG> Line 2 : Unrecognized sequence\nbad1",
                             "[error] CFG> Line 3 : Unrecognized sequence\n bad2",
                             "[error] CFG> Line 4 : Unrecognized sequence\nbad3",
                             // A bare carriage return is deleted, not a line end.
                             "[error] CFG> Line 5 : Unrecognized sequence\nbad4bad5"}));
}

TEST_F(ConfigParserTest, CrLfTextsParseLikeLfTexts) {
  std::string lf = "#alias G Game\nG.A = 1\nconfig s:\nG.B = 2\npanel P 30\nset s\n";
  std::string crlf = "#alias G Game\r\nG.A = 1\r\nconfig s:\r\nG.B = 2\r\npanel P 30\r\nset s\r\n";
  EXPECT_EQ(Parse(lf), Lines{});
  // The first dump has to be copied now, because the next parse replaces the tables it is built
  // from.
  std::string dump = Dump();
  EXPECT_EQ(Parse(crlf), Lines{});
  EXPECT_EQ(Dump(), dump);
  // Pins the content too: two equally empty dumps would pass the comparison above.
  EXPECT_EQ(dump, "config global:\n  G.A = 1\npanel P:\n  config s:\n    G.B = 2\n");
}

// Three blocks must come out, one named and two not. "#SCRIPT Upper" opens a block in capitals
// because a second word follows, "#endscript:" closes one despite the colon, and blanks after
// "#script" do not count as a name. The last block ends without a line end.
TEST_F(ConfigParserTest, ScriptBlocks) {
  Lines messages = Parse(
      "#SCRIPT Upper\n"
      "  int a = 1;  \n"
      "\n"
      "// dropped\n"
      "#ENDSCRIPT\n"  // a lone keyword keeps its case: not the end of the block
      "#endscript\n"
      "#script\n"
      "#endscript:\n"
      "#script \t \n"
      "#endscript");
  EXPECT_EQ(messages, Lines{});
  EXPECT_EQ(Dump(), "config global:\n  <Script Upper>\n  <Script>\n  <Script>\n");
}

TEST_F(ConfigParserTest, ScriptBlockKeepsItsLinesAsWritten) {
  // A block without a name runs where it is applied: its text shows what was kept.
  Parse("#script\n  string s = \"a;\";  \n\n// gone\n\t$out = s;\n#endscript");
  // The text defines no panel of this name. The block stands before any section header, so it
  // belongs to the global set, and that is applied all the same.
  ConfigManager::ApplyConfiguredPanel("NotSet");
  qob::ScriptValue out = qob::ScriptContext::GlobalContext().GetVariable("$out");
  EXPECT_EQ(out.ToString(), "a;");
}

TEST_F(ConfigParserTest, UnclosedBlockIsDroppedWithAnError) {
  Lines messages = Parse("a = 1\n#script late\nb = 2\n");
  EXPECT_EQ(messages, Lines{"[error] CFG> Line 2 : Unclosed script block\n#script late"});
  EXPECT_EQ(Dump(), "config global:\n  a = 1\n");
}

TEST_F(ConfigParserTest, SetsInclusionDuplicatesAndPlatforms) {
  Lines messages = Parse(
      "config a\n"
      "x = 1\n"
      "config a\n"  // duplicate: later set lines take this one
      "x = 2\n"
      "config b\n"
      "set a\n"
      "set a\n"  // the same set twice
      "set b\n"  // itself: refused
      "config ios platform-IOS\n"
      "y = 1\n"  // lands in the excluded set, never applied
      "panel P\n"
      "set ios\n"  // excluded sets are not registered
      "set b\n"
      "set later\n"
      "config later\n"
      "config c Platform-Android-ios weird\n"
      "z = 1\n");
  // Messages come in the order of the text. The two warnings carry no line number, unlike the
  // errors.
  EXPECT_EQ(messages, (Lines{
                          "[warning] CFG> Duplicate config definition a",
                          "[error] CFG> Line 8 : Config Set [b] includes itself\nset b",
                          "[error] CFG> Line 12 : Invalid Config Set [ios]\nset ios",
                          "[error] CFG> Line 14 : Invalid Config Set [later]\nset later",
                          "[warning] CFG> Unknown tag weird",
                      }));
  // Including a set twice keeps both copies, in order. Sets that no panel includes, here c and
  // later, do not show up in the dump.
  EXPECT_EQ(Dump(),
            "config global:\n"
            "panel P:\n"
            "  config b:\n"
            "    config a:\n"
            "      x = 2\n"
            "    config a:\n"
            "      x = 2\n");
  // The four are a, b, later and c: the duplicate a takes one entry, and ios was filtered out.
  ASSERT_EQ(ConfigManager::ConfigSets().size(), 4u);
  // One matching word in a platform list is enough, so c passes on "android". The unknown tag only
  // warns, and the set keeps its patch.
  EXPECT_EQ(ConfigManager::ConfigSets().at("c")->Patches.size(), 1u);
  EXPECT_EQ(ConfigManager::ConfigSets().count("ios"), 0u);
}

// Keywords may come in any case when more words follow, but names must match exactly: "hard" does
// not find "Hard".
TEST_F(ConfigParserTest, SetNamesAreCaseSensitive) {
  EXPECT_EQ(Parse("config Hard\npanel P\nset hard"),
            Lines{"[error] CFG> Line 3 : Invalid Config Set [hard]\nset hard"});
}

struct PanelCase {
  std::string line;
  // The odds left after the filters; 0 stands for a panel that a filter turned off.
  float odds;
  Lines messages;
};

// Odds default to 100 and the last number wins, so "12.5 30" gives 30. Both version bounds are
// inclusive: 1.5 passes as minimum and 1.5.0 as maximum. On the ParseVersion scale 1.4.99 is
// 1.0499, below the 1.05 of version 1.5.0, so that maximum fails.
TEST_F(ConfigParserTest, PanelTags) {
  // The filters see "android" and version 1.5.0 (the fixture).
  const PanelCase cases[] = {
      {"panel A", 100, {}},
      {"panel A 50", 50, {}},
      {"panel A 12.5 30", 30, {}},
      {"panel A 1e1", 10, {}},
      {"panel A 50 platform-android", 50, {}},
      {"panel A 50 PLATFORM-Android_ios", 50, {}},
      {"panel A 50 platform-ios", 0, {}},
      {"panel A 50 platform-ios platform-android", 50, {}},  // the last platform word decides
      {"panel A 50 platform-android platform-ios", 0, {}},
      {"panel A 50 minversion-1.5", 50, {}},
      {"panel A 50 MinVersion-1.4.9", 50, {}},
      {"panel A 50 minversion-1.6", 0, {}},
      {"panel A 50 maxversion-1.5.0", 50, {}},
      {"panel A 50 maxversion-1.4.99", 0, {}},
      {"panel A 50 minversion-1.0 maxversion-2.0", 50, {}},
      {"panel A 50 minversion-1.0 maxversion-1.2", 0, {}},
      {"panel A platform-ios 40", 0, {}},  // a failed filter wins over odds after it
      {"panel A 50 beta", 50, {"[warning] CFG> Unknown tag beta"}},
      {"panel A 50 version-2", 50, {"[warning] CFG> Unknown tag version-2"}},
  };
  for (const PanelCase& c : cases) {
    EXPECT_EQ(Parse(c.line), c.messages) << c.line;
    // Stops the test here if the count is off, since the next line indexes the list.
    ASSERT_EQ(ConfigManager::Panels().size(), 1u) << c.line;
    EXPECT_EQ(ConfigManager::Panels()[0]->Odds, c.odds) << c.line;
  }
}

// A failed filter sets the odds to 0 but keeps the panel and its patches, so it can still be found
// by name. The name has to match in case.
TEST_F(ConfigParserTest, FilteredPanelIsStillListed) {
  Parse("panel A 50\npanel B 50 platform-ios\na = 1");
  ASSERT_NE(ConfigManager::GetPanel("B"), nullptr);
  EXPECT_EQ(ConfigManager::GetPanel("B")->Odds, 0);
  EXPECT_EQ(ConfigManager::GetPanel("B")->Patches.size(), 1u);
  EXPECT_EQ(ConfigManager::GetPanel("b"), nullptr);
}

// Both panels stay in the list, but a lookup by name reaches only the first; the second can be had
// only by its index.
TEST_F(ConfigParserTest, DuplicatePanelNamesFindTheFirst) {
  Parse("panel A\na = 1\npanel A\nb = 2");
  ASSERT_EQ(ConfigManager::Panels().size(), 2u);
  EXPECT_EQ(ConfigManager::GetPanel("A"), ConfigManager::Panels()[0].get());
}

// Each part counts a hundredth of the one before it: 1.2.3 is 1 + 2/100 + 3/10000 = 1.0203. That
// ranks 1.10 (1.1) above 1.9 (1.09). Parts above 99 are cut to 99, so 2.150 gives 2.99. A comma
// separates like a dot, and empty parts are skipped without using up a place: "1..2." is 1.02.
TEST_F(ConfigParserTest, ParseVersion) {
  struct Case {
    std::string text;
    double value;
  } cases[] = {
      {"1.2.3", 1.0203}, {"1.10", 1.1}, {"1.9", 1.09}, {"2.150", 2.99},  {"1,5", 1.05},
      {"1..2.", 1.02},   {"", 0},       {"3", 3},      {"100.1", 99.01}, {"1.2.3.4", 1.020304},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ConfigManager::ParseVersion(c.text), c.value, 1e-12) << c.text;
  // A part with anything but digits is refused. So is one with far too many digits, which is not
  // cut to 99 as 150 is.
  for (const char* bad : {"1.x", "v1", "1.99999999999", "1.-"})
    EXPECT_THROW(ConfigManager::ParseVersion(bad), ConfigParseError) << bad;
}

TEST_F(ConfigParserTest, BadVersionEndsTheParse) {
  try {
    Parse("a = 1\npanel A 50 minversion-1.x\nb = 2");
    // Reached only if nothing was thrown; without it a parse that accepts the version would get
    // past the message check.
    FAIL() << "the parse went on";
  } catch (const ConfigParseError& e) {
    // This is the exception's own text, so it has no level tag in front, unlike the logged
    // messages of the other tests.
    EXPECT_STREQ(e.what(), "CFG> Line 2 : Invalid version [1.x]");
  }
  // What was parsed before stays (the caller falls back to the cache).
  EXPECT_EQ(Dump(), "config global:\n  a = 1\n");
}

// Each level adds two spaces: "i = 1" sits in inner, in outer, in P, so it gets six. Items keep
// the order they were written in, and a set appears where it is included, not where it is defined.
TEST_F(ConfigParserTest, DumpIndentsNestedItems) {
  Parse(
      "g = 1\n"
      "#script named\nx();\n#endscript\n"
      "run named\n"
      "config inner\n"
      "i = 1\n"
      "config outer\n"
      "set inner\n"
      "o = 1\n"
      "panel P 10\n"
      "set outer\n"
      "#script\n#endscript\n"
      "p = 1\n");
  EXPECT_EQ(Dump(),
            "config global:\n"
            "  g = 1\n"
            "  <Script named>\n"
            "  run named\n"
            "panel P:\n"
            "  config outer:\n"
            "    config inner:\n"
            "      i = 1\n"
            "    o = 1\n"
            "  <Script>\n"
            "  p = 1\n");
}

TEST_F(ConfigParserTest, DumpWithoutAllPanelsShowsOnlyTheGlobalSetWithoutASave) {
  Parse("g = 1\npanel P\np = 1");
  EXPECT_EQ(ConfigManager::DumpConfigText(false), "config global:\n  g = 1\n");
  // The capture starts after the parse, so it holds only what DumpConfig logs: the whole dump as a
  // single info entry.
  engine::LogCapture capture;
  ConfigManager::DumpConfig(true);
  EXPECT_EQ(TaggedLines(capture), Lines{"[info] config global:\n  g = 1\npanel P:\n  p = 1\n"});
}

TEST_F(ConfigParserTest, ASecondParseReplacesEverything) {
  Parse("#alias E Game.Economy\ng = 1\nconfig s\nx = 1\npanel P\nset s");
  ASSERT_EQ(ReflectionPatcher::Aliases().size(), 1u);
  // The set s existed in the first text only, so the reference must fail here instead of finding
  // the old one.
  EXPECT_EQ(Parse("panel Q 5\nset s"),
            Lines{"[error] CFG> Line 2 : Invalid Config Set [s]\nset s"});
  EXPECT_EQ(Dump(), "config global:\npanel Q:\n");
  EXPECT_TRUE(ReflectionPatcher::Aliases().empty());
  EXPECT_TRUE(ConfigManager::ConfigSets().empty());
  EXPECT_EQ(ConfigManager::GetPanel("P"), nullptr);
  // Big-number literals are rewritten only while an alias exists. An alias left over from the
  // first text would change both the E and the 1#2.
  EXPECT_EQ(ReflectionPatcher::SubstitutesAliases("E.x = 1#2", true), "E.x = 1#2");
}

TEST_F(ConfigParserTest, WorkedExample) {
  // Replaces the fixture's android filter. It must come before the parse, which applies the
  // filters and stores the resulting odds.
  ConfigManager::SetFilterTarget("desktop", "1.5");
  Lines messages = Parse(
      "#alias Economy Game.EconomySettings\n"
      "Economy.SceneUpgradeRatio = 1.2\n"
      "config hard:\n"
      "Economy.LevelUpXPMultiply = 1.5\n"
      "panel A 50\n"
      "set hard\n"
      "panel B 50 platform-android minversion-1.4\n"
      "Economy.LevelUpXPMultiply = 1.3\n"
      "run missing\n");
  // "run missing" logs nothing, because parsing does not check that a script of that name exists.
  EXPECT_EQ(messages, Lines{});
  EXPECT_EQ(ConfigManager::GetPanel("A")->Odds, 50);
  EXPECT_EQ(ConfigManager::GetPanel("B")->Odds, 0);  // not an Android build
  // The dump shows aliases as written, not expanded, and lists panel B in full although its odds
  // are 0.
  EXPECT_EQ(Dump(),
            "config global:\n"
            "  Economy.SceneUpgradeRatio = 1.2\n"
            "panel A:\n"
            "  config hard:\n"
            "    Economy.LevelUpXPMultiply = 1.5\n"
            "panel B:\n"
            "  Economy.LevelUpXPMultiply = 1.3\n"
            "  run missing\n");
}

}  // namespace
