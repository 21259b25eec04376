// The sign-in, cloud sync and tutorial services as the game scene boots them: what they answer
// the HUD and popups, the first-run tutorial of a new save, the HUD's gating under a running
// tutorial pressed through the UI raycast, and a finished tutorial kept across a restart.
#include "game/headless_game.h"

#include "economy/game_ports.h"
#include "platform/engine/finger.h"
#include "platform/engine/log.h"
#include "platform/service_slot.h"
#include "platform/social.h"
#include "services/fb_login_manager.h"
#include "services/tutorial_manager.h"
#include "ui/idle_ui.h"
#include "ui/purchase_button.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class TutorialAndSyncTest : public ::testing::Test {
 protected:
  TutorialAndSyncTest() {
    engine::Log::SetConsoleEnabled(false);
    ::unsetenv(CloudSyncSettings::kSwitchName);
    dir_ = fs::temp_directory_path() /
           ("printer-idle-tutorial-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  ~TutorialAndSyncTest() override {
    for (const char* name : {CloudSyncSettings::kSwitchName, CloudSyncSettings::kEndpointName,
                             CloudSyncSettings::kSecretName})
      ::unsetenv(name);
    fs::remove_all(dir_);
    engine::Log::SetConsoleEnabled(true);
  }
  HeadlessGameOptions Options() {
    HeadlessGameOptions options;
    options.dataDir = dir_;
    options.autoPlay = false;
    return options;
  }
  static IdleGameSaveBase& Save(HeadlessGame& game) { return *game.GameManager().GetSave(); }

  fs::path dir_;
};

TEST_F(TutorialAndSyncTest, TheSceneBootsBothServicesInstalledAsTheirPorts) {
  HeadlessGame game(Options());
  game.Boot();
  FBLoginManager* login = FBLoginManager::Instance();
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(CloudSyncPort::Instance(), login);
  // Without the switch in the environment sync stays off, and the settings popup hides sign-in.
  EXPECT_FALSE(login->Enabled());
  EXPECT_FALSE(login->IsPlayerSignedIn());
  EXPECT_EQ(login->UserId(), "");

  TutorialManager* tutorial = TutorialManager::Instance();
  ASSERT_NE(tutorial, nullptr);
  EXPECT_EQ(TutorialPort::Instance(), tutorial);
  ASSERT_EQ(tutorial->Tutorials.size(), 1u);
  ASSERT_EQ(tutorial->Tutorials[0]->Steps.size(), 5u);
  // The step that asks for the tap button found it in the HUD.
  EXPECT_EQ(tutorial->Tutorials[0]->Steps[1]->ButtonTarget.Get(),
            game.World().FindPath("HUD/TapButton"));
  EXPECT_EQ(TutorialHudPort::Instance(), IdleUI::Instance());
  EXPECT_EQ(TutorialHudPort::Instance()->UpgradeButtons().size(),
            IdleUI::Instance()->UpgradesPurchaseButton.size());
}

TEST_F(TutorialAndSyncTest, SyncIsOnOnlyWhenTheEnvironmentSwitchesItOnWithGoodSettings) {
  platform::ScopedService<platform::SocialSdk> sdk(std::make_shared<platform::ScriptedSocial>());
  const std::string secret(CloudSyncSettings::kIntegrityTextLength, 'k');
  struct Case {
    const char* name;
    const char* flag;  // null: unset
    const char* endpoint;
    std::string secret;
    bool enabled;
    const char* refused;  // the setting the warning names, or null for no warning
  };
  const Case cases[] = {
      {"switch unset", nullptr, "http://127.0.0.1:9/sync", secret, false, nullptr},
      {"switch off", "0", "http://127.0.0.1:9/sync", secret, false, nullptr},
      {"no endpoint", "on", "", secret, false, CloudSyncSettings::kEndpointName},
      {"plain http elsewhere", "on", "http://10.0.0.1/sync", secret, false,
       CloudSyncSettings::kEndpointName},
      {"short secret", "1", "http://127.0.0.1:9/sync", "kQ7zR", false,
       CloudSyncSettings::kSecretName},
      {"all good", "yes", "http://127.0.0.1:9/sync", secret, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    if (c.flag != nullptr)
      ::setenv(CloudSyncSettings::kSwitchName, c.flag, 1);
    else
      ::unsetenv(CloudSyncSettings::kSwitchName);
    ::setenv(CloudSyncSettings::kEndpointName, c.endpoint, 1);
    ::setenv(CloudSyncSettings::kSecretName, c.secret.c_str(), 1);
    engine::LogCapture log;
    {
      HeadlessGame game(Options());
      game.Boot();
      game.RunSeconds(0.5);  // past the start-up sync, which a signed-out player never sends
      ASSERT_NE(FBLoginManager::Instance(), nullptr);
      EXPECT_EQ(FBLoginManager::Instance()->Enabled(), c.enabled);
      EXPECT_EQ(CloudSyncPort::Instance()->Enabled(), c.enabled);
    }
    int warnings = 0;
    for (const engine::LogLine& line : log.Lines()) {
      EXPECT_EQ(line.text.find(c.secret), std::string::npos) << line.text;
      if (line.text.find("Cloud sync stays off") == std::string::npos) continue;
      ++warnings;
      ASSERT_NE(c.refused, nullptr) << line.text;
      EXPECT_NE(line.text.find(c.refused), std::string::npos) << line.text;
    }
    EXPECT_EQ(warnings, c.refused != nullptr ? 1 : 0);
  }
}

TEST_F(TutorialAndSyncTest, AFreshSaveShowsTheFirstRunTutorialAndThePortsFollowItsSteps) {
  HeadlessGame game(Options());
  game.Boot();
  game.RunSeconds(0.1);
  TutorialManager* tutorial = TutorialManager::Instance();
  ASSERT_TRUE(TutorialManager::InTutorial());
  EXPECT_EQ(Save(game).CurrentTutorial, 0);
  EXPECT_EQ(Save(game).CurrentTutorialStep, 0);

  engine::SceneObject* tap = game.World().FindPath("HUD/TapButton");
  engine::SceneObject* head = game.World().FindPath("Printer/PrintHead");
  struct Expected {
    engine::SceneObject* button;
    engine::SceneObject* area;
    int upgrade;
  };
  // Step by step: the dialog, the tap button, the print head, upgrade 0, the closing dialog.
  const Expected steps[] = {{nullptr, nullptr, -1},
                            {tap, nullptr, -1},
                            {nullptr, head, -1},
                            {nullptr, nullptr, 0},
                            {nullptr, nullptr, -1}};
  for (int s = 0; s < 5; ++s) {
    SCOPED_TRACE(s);
    ASSERT_EQ(Save(game).CurrentTutorialStep, s);
    EXPECT_EQ(tutorial->CurrentTutorialIndex(), 0);
    EXPECT_EQ(tutorial->CurrentButtonTarget(), steps[s].button);
    EXPECT_EQ(tutorial->CurrentTargetObject(), steps[s].area);
    EXPECT_EQ(tutorial->CurrentTargetUpgrade(), steps[s].upgrade);
    // The tap button's own advance: the port's NextTutoStep is the manager's.
    static_cast<TutorialPort*>(tutorial)->NextTutoStep();
    game.RunSeconds(0.05);
  }
  EXPECT_FALSE(TutorialManager::InTutorial());
  EXPECT_EQ(tutorial->CurrentTutorialIndex(), -1);
  EXPECT_EQ(tutorial->CurrentButtonTarget(), nullptr);
  EXPECT_EQ(tutorial->CurrentTargetUpgrade(), -1);
  EXPECT_EQ(Save(game).TutoPassed.count(0), 1u);
}

TEST_F(TutorialAndSyncTest, DuringATutorialOnlyTheTargetedHudButtonBuysAndItsPressAdvances) {
  HeadlessGameOptions options = Options();
  options.firstRunTutorial = false;
  HeadlessGame game(options);
  game.Boot();
  TutorialManager* tutorial = TutorialManager::Instance();
  const std::string target = "HUD/Bottom/UpgradesPurchaseButton1";
  const std::string other = "HUD/Bottom/UpgradesPurchaseButton0";
  auto buy = std::make_shared<TutorialStep>();
  buy->Text = "Buy this one.";
  buy->ButtonTarget = game.World().FindPath(target);
  ASSERT_TRUE(buy->ButtonTarget);
  auto last = std::make_shared<TutorialStep>();
  last->Text = "Done.";
  auto dialog = std::make_shared<TutorialDialog>();
  dialog->Steps = {buy, last};
  tutorial->Tutorials = {dialog};
  ASSERT_TRUE(tutorial->PlayTutorial(0, 0));
  game.GameManager().CurrentSceneSave()->currencyBalance = HugeNumber(1e9);
  game.RunSeconds(0.1);
  ASSERT_EQ(tutorial->CurrentButtonTarget(), buy->ButtonTarget.Get());

  IdleSceneSave* scene = game.GameManager().CurrentSceneSave();
  const int level0 = scene->GetUpgradeLevel(0);
  const int level1 = scene->GetUpgradeLevel(1);
  engine::Finger finger(game.World());
  // The button the step does not point at takes the press but buys nothing and moves nothing.
  finger.Tap(other);
  game.RunSeconds(0.05);
  EXPECT_FALSE(IdleUI::Instance()->UpgradesPurchaseButton[0]->Purchasable);
  EXPECT_EQ(scene->GetUpgradeLevel(0), level0);
  EXPECT_EQ(Save(game).CurrentTutorialStep, 0);
  // The targeted one buys and advances, once.
  EXPECT_TRUE(IdleUI::Instance()->UpgradesPurchaseButton[1]->Purchasable);
  EXPECT_TRUE(finger.Tap(target));
  game.RunSeconds(0.05);
  EXPECT_EQ(scene->GetUpgradeLevel(1), level1 + 1);
  EXPECT_EQ(Save(game).CurrentTutorialStep, 1);
  EXPECT_EQ(tutorial->CurrentTutorialStep, last);
  // The last step targets no button: none of the upgrade buttons may be bought.
  for (const auto& button : IdleUI::Instance()->UpgradesPurchaseButton)
    EXPECT_FALSE(button->Purchasable);
}

TEST_F(TutorialAndSyncTest, AFinishedTutorialIsNotReplayedAfterARestartAnUnfinishedOneIs) {
  struct Case {
    const char* name;
    bool finish;
    int expectedAfterRestart;  // CurrentTutorial on the second boot
  };
  const Case cases[] = {{"finished", true, -1}, {"quit during it", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    {
      HeadlessGameOptions options = Options();
      options.autoPlay = c.finish;  // the stand-in player taps through it
      HeadlessGame game(options);
      game.Boot();
      game.RunSeconds(1);
      EXPECT_EQ(Save(game).TutoPassed.count(0), c.finish ? 1u : 0u);
      EXPECT_EQ(TutorialManager::InTutorial(), !c.finish);
      game.Pause();
    }
    HeadlessGame game(Options());
    game.Boot();
    game.RunSeconds(0.5);
    EXPECT_EQ(Save(game).CurrentTutorial, c.expectedAfterRestart);
    EXPECT_EQ(TutorialManager::InTutorial(), !c.finish);
    EXPECT_EQ(Save(game).TutoPassed.count(0), c.finish ? 1u : 0u);
    // A finished tutorial cannot be started again.
    if (c.finish) {
      EXPECT_FALSE(TutorialManager::Instance()->PlayTutorial(0, 0));
    }
  }
}

}  // namespace
