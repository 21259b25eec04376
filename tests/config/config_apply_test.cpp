// Applying a configuration to the running game: the global set, then the panel, in text
// order; patches through the rewrite and the assignment compiler, blocks and run lines; a
// failing item never stops the ones after it.
#include "config_test_support.h"
#include "economy/economy_test_support.h"
#include "script/runtime/script_context.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class ConfigApplyTest : public ManagerFixture {
 protected:
  // Parses [text] (messages must be none) and applies [panel]; returns the messages.
  Lines ParseAndApply(const std::string& text, const std::string& panel) {
    // Parsing and applying are separate stages. A text that already logs something while parsing
    // is reported here, so the returned messages can be put down to the application.
    Lines parsed = ParseLogged(text);
    EXPECT_EQ(parsed, Lines{}) << text;
    // Begins after the parse, so the result holds the messages of the application alone.
    engine::LogCapture capture;
    ConfigManager::ApplyConfiguredPanel(panel);
    return TaggedLines(capture);
  }
  // Reads a variable that script lines have set in the global context. A null value gives the text
  // "null", so a test can compare the result without a check of its own.
  static std::string Global(const std::string& name) {
    qob::ScriptValue v = qob::ScriptContext::GlobalContext().GetVariable(name);
    return v.IsNull() ? "null" : v.ToString();
  }
  // Only the configuration's own messages (the failing script nodes log their own first).
  static Lines ConfigMessages(const Lines& all) {
    // Filters by the "CFG> " tag and keeps the order, so a test can count its own messages however
    // many lines the script nodes add.
    Lines out;
    for (const std::string& line : all)
      if (line.find("CFG> ") != std::string::npos) out.push_back(line);
    return out;
  }

  ConfigReset reset_;
};

// The aliases build on each other: Upgrades leads through Economy and Game to
// IdleManagerBase.Instance.EconomySettings.Upgrades. A text that uses these short names must
// contain these lines too.
constexpr const char* kAliases =
    "#alias Game IdleManagerBase.Instance\n"
    "#alias Economy Game.EconomySettings\n"
    "#alias Upgrades Economy.Upgrades\n"
    "#alias Scenes Game.Scenes\n";

TEST_F(ConfigApplyTest, PatchesWriteTheLiveSettings) {
  Create();
  // The lines mix the accepted forms: with and without a closing semicolon, plain and compound
  // assignment, and a big number written as 1.5#3. "NotSet" names no panel here, so the global set
  // alone is applied.
  Lines messages = ParseAndApply(std::string(kAliases) +
                                     "Economy.SceneUpgradeRatio = 1.25\n"
                                     "Upgrades[1].BaseCost = 7;\n"
                                     "Upgrades[1].BaseCost *= 3\n"
                                     "Scenes[2].UnlockCost = 1.5#3\n"
                                     "Game.MinSecondsAway = 45\n"
                                     "Game.AutoSchedulingSeed = 99\n"
                                     "Game.PromosPerWeek = 5\n"
                                     "Game.StartPromoDuration = 24\n",
                                 "NotSet");
  EXPECT_EQ(messages, Lines{});
  EXPECT_EQ(manager->EconomySettings.SceneUpgradeRatio, 1.25);
  // Two patches hit this field in text order: 7 is written first, then multiplied by 3. In the
  // reverse order the result would be 7.
  EXPECT_EQ(manager->EconomySettings.Upgrades[1].BaseCost, 21);
  EXPECT_EQ(manager->Scenes[2]->UnlockCost, HugeNumber(1.5, 3));
  EXPECT_EQ(manager->MinSecondsAway, 45);
  EXPECT_EQ(manager->AutoSchedulingSeed, 99);
  EXPECT_EQ(manager->PromosPerWeek, 5);
  EXPECT_EQ(manager->StartPromoDuration, 24);
}

TEST_F(ConfigApplyTest, BigNumbersWithoutAliasesReachTheCompilerUnchanged) {
  Create();
  // The text has no alias lines, so 1.5#3 is not rewritten and reaches the compiler as it stands,
  // which refuses it. The same notation works in the test above, where aliases are defined.
  Lines messages = ConfigMessages(
      ParseAndApply("IdleManagerBase.Instance.Scenes[2].UnlockCost = 1.5#3", "NotSet"));
  ASSERT_EQ(messages.size(), 1u);
  // Only the beginning is compared, because the reason for the failure follows after the line
  // break.
  EXPECT_TRUE(messages[0].starts_with(
      "[error] CFG> Failed patching IdleManagerBase.Instance.Scenes[2].UnlockCost = 1.5#3\n"))
      << messages[0];
  EXPECT_NE(manager->Scenes[2]->UnlockCost, HugeNumber(1.5, 3));
}

TEST_F(ConfigApplyTest, OrderGlobalThenPanelAndFailuresDoNotStopTheRest) {
  Create();
  // Each step that runs adds its letter to $trace, which makes the order visible. A named block
  // becomes known when the application reaches it, so the global "run panelOnly" finds nothing
  // while the one inside panel P, below the block, succeeds.
  Lines messages = ParseAndApply(
      "#script\n"
      "$trace = \"\";\n"
      "#endscript\n"
      "$trace += \"g\"\n"
      "#script twice\n"
      "$trace += \"N\";\n"
      "#endscript\n"
      "run twice\n"
      "run panelOnly\n"  // defined in the panel only: missing here
      "config s\n"
      "$trace += \"s\"\n"
      "panel Other\n"
      "$trace += \"X\"\n"
      "panel P\n"
      "$trace += \"p\"\n"
      "set s\n"
      "run twice\n"  // a named block runs once per run line
      "IdleManagerBase.Instance.NoSuchSetting = 1\n"
      "$trace += \"q\"\n"
      "#script\n"
      "$trace += \"b\";\n"
      "NoSuchFunction();\n"
      "$trace += \"never\";\n"
      "#endscript\n"
      "#script panelOnly\n"
      "$trace += \"o\";\n"
      "#endscript\n"
      "run panelOnly\n"
      "$trace += \"e\"\n",
      "P");
  // The global set gives g and N. Panel P gives p, then s from the named set, N from the second
  // run, q after the failed patch, b before the failing call, o from the panel's block and e at
  // the end. X is missing because panel Other was not chosen, "never" because a failing call ends
  // its own block.
  EXPECT_EQ(Global("$trace"), "gNpsNqboe");
  Lines config = ConfigMessages(messages);
  // The missing block and the failed patch are the two tagged messages; the unknown function is
  // reported without the tag.
  ASSERT_EQ(config.size(), 2u) << ::testing::PrintToString(messages);
  EXPECT_EQ(config[0], "[error] CFG> Missing script panelOnly");
  EXPECT_TRUE(config[1].starts_with(
      "[error] CFG> Failed patching IdleManagerBase.Instance.NoSuchSetting = 1\n"))
      << config[1];
  // The failing block logged its own error and the next items still applied.
  EXPECT_GT(messages.size(), config.size());
  EXPECT_EQ(ConfigScript::NamedScriptCount(), 0u);  // forgotten after the application
}

TEST_F(ConfigApplyTest, NamedBlocksDoNotOutliveTheirApplication) {
  Create();
  // Defines the block without running it, so the next application would find it if definitions
  // were kept.
  ParseAndApply("#script kept\n$runs = 1;\n#endscript\n", "NotSet");
  ParseLogged("run kept\n");
  // Exactly one message is expected, so the capture starts after the parse.
  engine::LogCapture capture;
  ConfigManager::ApplyConfiguredPanel("NotSet");
  EXPECT_EQ(TaggedLines(capture), Lines{"[error] CFG> Missing script kept"});
}

TEST_F(ConfigApplyTest, PatchesSeeAliasesDefinedBelowThemAndBlocksDoNot) {
  Create();
  // Patches are rewritten with the aliases of the whole text, so the alias may stand below them. A
  // script block sees only the aliases above it, which is why the same name resolves in the second
  // block and not in the first.
  Lines messages = ParseAndApply(
      "#script\n$early = Later;\n#endscript\n"
      "$patched = Later\n"
      "#alias Later \"resolved\"\n"
      "#script\n$late = Later;\n#endscript\n",
      "NotSet");
  EXPECT_EQ(Global("$patched"), "resolved");
  EXPECT_EQ(Global("$late"), "resolved");
  EXPECT_NE(Global("$early"), "resolved");
}

TEST_F(ConfigApplyTest, UnknownOrUnsetPanelAppliesTheGlobalSetOnly) {
  Create();
  const std::string text = std::string(kAliases) +
                           "Game.MinSecondsAway += 1\n"
                           "panel P\n"
                           "Game.MinSecondsAway += 100\n";
  // "Missing" is defined nowhere, and "p" differs from the panel P in case alone, so panel names
  // are matched case-sensitively.
  for (const char* panel : {"NotSet", "Missing", "p"}) {
    // Read again in each round, because an application changes the live settings and the next one
    // adds to them.
    int before = manager->MinSecondsAway;
    ParseAndApply(text, panel);
    EXPECT_EQ(manager->MinSecondsAway, before + 1) << panel;
  }
  ParseAndApply(text, "P");
  // The starting value 30, plus 1 from each of the three rounds above, plus 1 from the global set
  // and 100 from panel P, makes 134.
  EXPECT_EQ(manager->MinSecondsAway, 30 + 3 + 101);
}

}  // namespace
