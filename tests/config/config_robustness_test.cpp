// Outside input that must neither crash nor hang the parser: random bytes, a 1 MB line, tens
// of thousands of panels, long chains of included sets and inclusions that double at each step.
#include "config_test_support.h"
#include "platform/random.h"
#include "platform/regex.h"

#include <string>

namespace {

class ConfigRobustnessTest : public ConfigFixture {
 protected:
  // Parses [text]; a failure that ends the parse is allowed, anything else is not.
  void ParseSurviving(const std::string& text) {
    engine::LogCapture capture;
    try {
      ConfigManager::ParseConfig(text);
    } catch (const std::exception& e) {
      SUCCEED() << e.what();
    }
    ConfigManager::DumpConfigText(true);
  }
};

TEST_F(ConfigRobustnessTest, RandomBytes) {
  platform::Random random(2024);
  for (int round = 0; round < 20; ++round) {
    std::string text(16384, '\0');
    for (char& c : text) c = static_cast<char>(random.Range(0, 256));
    ParseSurviving(text);
  }
  // Bytes drawn from the language's own characters hit more of the parser.
  const std::string alphabet = "#aliasconfigpanelsetrun =;:/*\"@\\\n\r\t 0123456789.-,";
  for (int round = 0; round < 50; ++round) {
    std::string text(4096, ' ');
    for (char& c : text)
      c = alphabet[static_cast<size_t>(random.Range(0, static_cast<int>(alphabet.size())))];
    ParseSurviving(text);
  }
}

TEST_F(ConfigRobustnessTest, OneMegabyteLines) {
  const std::string long_(1 << 20, 'a');
  EXPECT_EQ(Parse("x = \"" + long_ + "\"").size(), 0u);
  EXPECT_EQ(ConfigManager::GlobalSet().Patches.size(), 1u);
  std::vector<std::string> messages = Parse(long_);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].size(),
            std::string("[error] CFG> Line 1 : Unrecognized sequence\n").size() + long_.size());
  // Backslashes in an unterminated string make the comment pattern backtrack: the match
  // limit ends that with an error instead of a hang.
  ParseSurviving("x = \"" + std::string(1 << 20, '\\'));
  ParseSurviving("/*" + std::string(1 << 20, '*'));
  ParseSurviving(std::string(1 << 20, '"'));
}

TEST_F(ConfigRobustnessTest, TwentyThousandPanels) {
  std::string text;
  for (int i = 0; i < 20000; ++i)
    text += "panel P" + std::to_string(i) + " 1\nx = " + std::to_string(i) + "\n";
  EXPECT_TRUE(Parse(text).empty());
  ASSERT_EQ(ConfigManager::Panels().size(), 20000u);
  EXPECT_NE(ConfigManager::GetPanel("P19999"), nullptr);
  std::string dump = ConfigManager::DumpConfigText(true);
  EXPECT_TRUE(dump.ends_with("panel P19998:\n  x = 19998\npanel P19999:\n  x = 19999\n"));
}

TEST_F(ConfigRobustnessTest, FourHundredNestedSets) {
  std::string text = "config s0\nx = 0\n";
  for (int i = 1; i < 400; ++i)
    text += "config s" + std::to_string(i) + "\nset s" + std::to_string(i - 1) + "\n";
  text += "panel P\nset s399\n";
  EXPECT_TRUE(Parse(text).empty());
  std::string dump = ConfigManager::DumpConfigText(true);
  // The patch sits under 400 set headers and the panel's: 401 levels of two spaces.
  EXPECT_NE(dump.find(std::string(802, ' ') + "x = 0\n"), std::string::npos);
  engine::LogCapture capture;
  ConfigManager::ApplyConfiguredPanel("P");  // "x = 0" is not a known target: one failure
  EXPECT_EQ(capture.Lines().back().text.rfind("CFG> Failed patching x = 0", 0), 0u);
}

TEST_F(ConfigRobustnessTest, InclusionsThatWouldNotEndAreRefused) {
  // Each set holding the previous one twice doubles the work of applying and dumping it.
  std::string text = "config s0\nx = 0\n";
  for (int i = 1; i < 40; ++i) {
    std::string previous = "s" + std::to_string(i - 1);
    text += "config s" + std::to_string(i) + "\nset " + previous + "\nset " + previous + "\n";
  }
  std::vector<std::string> messages = Parse(text);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0].rfind("[error] CFG> Line ", 0), 0u);
  EXPECT_NE(messages[0].find(" makes its section too large\nset s"), std::string::npos)
      << messages[0];
  for (const auto& [name, set] : ConfigManager::ConfigSets())
    EXPECT_LE(set->ExpandedCount(), ConfigManager::kMaxSectionItems) << name;
  EXPECT_LT(ConfigManager::DumpConfigText(true).size(), 50u << 20);

  std::string chain = "config s0\n";
  for (int i = 1; i <= ConfigManager::kMaxSetDepth; ++i)
    chain += "config s" + std::to_string(i) + "\nset s" + std::to_string(i - 1) + "\n";
  messages = Parse(chain);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Config Set [s999] nests too deeply"), std::string::npos)
      << messages[0];
}

}  // namespace

namespace {

// What the comment patterns replace, through the regular-expression engine.
std::string RemoveCommentsByPattern(const std::string& text) {
  static const platform::Regex pattern(ConfigManager::CommentPattern(),
                                       platform::RegexOptions::Singleline);
  return pattern.Replace(text, [](const platform::RegexMatch& m) -> std::string {
    if (m.Value().starts_with("/*")) return "";
    if (m.Value().starts_with("//")) return "\n";
    return m.Value();
  });
}

TEST(ConfigComments, TheScannerAgreesWithThePatterns) {
  const std::string cases[] = {
      "a /* b */ c // d\ne \"f // g\" h @\"i\"\"//j\"\" k\" /* l",
      "\"a\\\"b\" // c\n\"unterminated \\\" // d\n\"x\\\\\" // e\n",
      "@\"multi\nline // x\" y // z\n@\"open",
      "/*/ */ //\r\n/* a */* b */ \"\\",
  };
  for (const std::string& text : cases)
    EXPECT_EQ(ConfigManager::RemoveComments(text), RemoveCommentsByPattern(text)) << text;
  // Random texts over the characters that matter, short enough for the engine.
  platform::Random random(99);
  const std::string alphabet = "/*\"@\\\n\r ab";
  for (int round = 0; round < 3000; ++round) {
    std::string text(static_cast<size_t>(random.Range(0, 60)), ' ');
    for (char& c : text)
      c = alphabet[static_cast<size_t>(random.Range(0, static_cast<int>(alphabet.size())))];
    ASSERT_EQ(ConfigManager::RemoveComments(text), RemoveCommentsByPattern(text)) << text;
  }
}

}  // namespace
