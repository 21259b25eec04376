// The headless game with a live configuration: a given text is applied at start and not
// cached, the panel option reaches the save before the panel is decided, a reload keeps the
// configuration of the run, and the summary names the save's panel.
#include "config/config_manager.h"
#include "game/headless_game.h"
#include "platform/engine/log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr const char* kConfig =
    "#alias Game IdleManagerBase.Instance\n"
    "Game.MinSecondsAway = 77\n"
    "panel A 100\n"
    "Game.BonusMaxDelay = 9\n"
    "panel B 0\n"
    "Game.BonusMaxDelay = 5\n";

class HeadlessConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsoleEnabled(false);
    dir_ = fs::temp_directory_path() /
           ("printer-idle-config-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    ConfigManager::ParseConfig("");
    engine::Log::SetConsoleEnabled(true);
  }
  HeadlessGameOptions Options() {
    HeadlessGameOptions options;
    options.dataDir = dir_;
    options.autoPlay = false;
    options.configText = kConfig;
    return options;
  }

  // The starting configuration a run without one logs.
  std::string LoggedBoilerPlate() {
    HeadlessGameOptions options = Options();
    options.configText.reset();
    HeadlessGame game(options);
    game.Boot();
    return game.GameManager().ConfigBoilerPlateText();
  }

  fs::path dir_;
};

TEST_F(HeadlessConfigTest, GivenTextIsAppliedAndNotCached) {
  HeadlessGame game(Options());
  game.Boot();
  EXPECT_TRUE(game.GameManager().IsInitialized());
  EXPECT_EQ(game.GameManager().MinSecondsAway, 77);
  EXPECT_EQ(game.GameManager().BonusMaxDelay, 9);  // a new player lands in A (B has odds 0)
  EXPECT_EQ(nlohmann::json::parse(game.Summary())["panel"], "A");
  EXPECT_FALSE(fs::exists(dir_ / "config.txtr"));
}

TEST_F(HeadlessConfigTest, PanelOptionIsTheSavesPanelBeforeTheDecision) {
  HeadlessGameOptions options = Options();
  options.panel = "B";
  HeadlessGame game(options);
  game.Boot();
  EXPECT_EQ(game.GameManager().BonusMaxDelay, 5);
  EXPECT_EQ(nlohmann::json::parse(game.Summary())["panel"], "B");
}

TEST_F(HeadlessConfigTest, AReloadAppliesTheRunsConfigurationAgain) {
  HeadlessGameOptions options = Options();
  options.console = {"SetPanel B"};  // saves the panel and reloads the game scene
  HeadlessGame game(options);
  game.Boot();
  game.Frame();  // the reload happens at the end of that frame
  game.Frame();
  EXPECT_TRUE(game.GameManager().IsInitialized());
  EXPECT_EQ(game.GameManager().MinSecondsAway, 77);
  EXPECT_EQ(game.GameManager().BonusMaxDelay, 5);
}

TEST_F(HeadlessConfigTest, WithoutAConfigurationThePanelIsNotSet) {
  HeadlessGameOptions options = Options();
  options.configText.reset();
  HeadlessGame game(options);
  game.Boot();
  EXPECT_EQ(nlohmann::json::parse(game.Summary())["panel"], "NotSet");
}

}  // namespace

namespace {

TEST_F(HeadlessConfigTest, DumpConfigShowsTheGlobalSetAndTheSavesPanel) {
  HeadlessGame game(Options());
  game.Boot();
  engine::LogCapture capture;
  game.GameManager().DumpConfig(false);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].text,
            "config global:\n"
            "  Game.MinSecondsAway = 77\n"
            "panel A:\n"
            "  Game.BonusMaxDelay = 9\n");
}

}  // namespace

namespace {

TEST_F(HeadlessConfigTest, TheBoilerPlatesPatchesAllApply) {
  // The starting configuration the game logs, with Game naming the manager itself: every
  // line is a patch of a live value, and writing the values back changes nothing.
  std::string text = LoggedBoilerPlate();
  const std::string head = "#alias Game   GameManager\n";
  ASSERT_TRUE(text.starts_with(head)) << text.substr(0, 80);
  text = "#alias Game IdleManagerBase.Instance\n" + text.substr(head.size());

  HeadlessGameOptions options = Options();
  options.configText = text;
  engine::LogCapture capture;
  HeadlessGame game(options);
  game.Boot();
  for (const engine::LogLine& line : capture.Lines())
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  EXPECT_EQ(game.GameManager().ConfigBoilerPlateText(),
            "#alias Game   GameManager\n" + text.substr(text.find('\n') + 1));
}

}  // namespace

namespace {

TEST_F(HeadlessConfigTest, GamePathsThroughTheManagersObjectNameReachTheLiveManager) {
  // The boilerplate exactly as logged, its Game alias naming the manager's scene object, with
  // one changed value after it: every line applies and the change lands on the manager.
  std::string text = LoggedBoilerPlate();
  ASSERT_TRUE(text.starts_with("#alias Game   GameManager\n")) << text.substr(0, 80);
  HeadlessGameOptions options = Options();
  options.configText = text + "Game.MinSecondsAway = 120\nEconomy.LevelUpXPMultiply = 1.75\n";
  engine::LogCapture capture;
  HeadlessGame game(options);
  game.Boot();
  for (const engine::LogLine& line : capture.Lines())
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  EXPECT_EQ(game.GameManager().MinSecondsAway, 120);
  EXPECT_DOUBLE_EQ(game.GameManager().EconomySettings.LevelUpXPMultiply, 1.75);
  // Written back, the live values read as the text that set them.
  EXPECT_NE(game.GameManager().ConfigBoilerPlateText().find("Game.MinSecondsAway = 120\n"),
            std::string::npos);
}

}  // namespace
