// The HUD and its popups over the real idle manager (a small three-scene game on a fake clock):
// what the economy opens, the popups pay into the save, and the analytics carry the panel.
#include "economy/game_time.h"
#include "economy/idle_manager.h"
#include "economy/printer_scene.h"
#include "economy/printer_scene_save.h"
#include "platform/clock.h"
#include "platform/debug_console.h"
#include "platform/files.h"
#include "platform/random.h"
#include "services/tracking_manager.h"
#include "ui/pop_up_bonus.h"
#include "ui/pop_up_fast_forward_bonus.h"
#include "ui/pop_up_welcome_back.h"
#include "ui_fixture.h"

#include <unistd.h>

#include <filesystem>

namespace {

class FixedRateScene : public PrinterScene {
 public:
  std::unique_ptr<IdleScene> Clone() const override {
    auto copy = std::make_unique<FixedRateScene>(*this);
    copy->MarkAsCloneOf(*this);
    return copy;
  }
  HugeNumber GetBonusPerSecond() override { return HugeNumber(100.0); }
};

std::filesystem::path FreshDataDir() {
  static int counter = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("ui-tests-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  return dir;
}

class ManagerPopUpsTest : public ::testing::Test {
 protected:
  ManagerPopUpsTest() {
    GameTime::Reset();
    social->initialized = true;
    world.CreateObject("Tracking")->AddComponent<TrackingManager>();
    world.CreateObject("Ads")->AddComponent<AdsManager>();
    hud = IdleUI::Create(world);
    manager = std::make_unique<IdleManager<PrinterSceneSave>>();
    manager->Awake();
    for (int i = 0; i < 3; ++i) {
      UpgradeSetting u;
      u.Name = "Upgrade " + std::to_string(i);
      manager->EconomySettings.Upgrades.push_back(u);
      auto scene = std::make_shared<FixedRateScene>();
      scene->Name = "Printer " + std::to_string(i);
      scene->CurrencyIcon = "coin" + std::to_string(i);
      scene->UnlockAtLevel = 3 * i;
      manager->Scenes.push_back(scene);
    }
    manager->Start();
    Frame();
  }
  ~ManagerPopUpsTest() override {
    manager->OnDestroy();
    manager.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  }

  void Frame(double seconds = 1.0 / 60) {
    clock->AdvanceSeconds(seconds);
    GameTime::Instance().Advance(seconds);
    manager->Update();
    GameTime::Instance().RunDue();
    manager->EndOfFrame();
    world.Tick(seconds);
  }
  IdleGameSaveBase& Save() { return *manager->GetSave(); }
  const platform::ScriptedSocial::AppEvent* Event(std::string_view name) const {
    for (auto& e : social->appEvents)
      if (e.name == name) return &e;
    return nullptr;
  }
  bool Tap(const std::string& path) { return finger.Tap(path); }
  void TapFrames(const std::string& path) {
    // The finger runs world frames only; the manager's frame follows each tap.
    ASSERT_TRUE(Tap(path)) << path;
    Frame();
  }

  std::filesystem::path dataDir = FreshDataDir();
  std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>(
      base::DateTime(2026, 1, 1, 12, 0, 0, base::DateTimeKind::Utc));
  platform::ScopedService<platform::Clock> clockSlot{clock};
  platform::ScopedService<platform::Files> filesSlot{
      std::make_shared<platform::Files>(dataDir, PI_SOURCE_DIR "/assets")};
  platform::ScopedService<platform::Random> randomSlot{
      std::make_shared<platform::ScriptedRandom>(7)};
  platform::ScopedService<platform::DebugConsole> consoleSlot{
      std::make_shared<platform::DebugConsole>()};
  platform::ScopedService<platform::RewardedVideo> videoSlot{
      std::make_shared<platform::ScriptedRewardedVideo>()};
  platform::ScopedService<platform::SocialSdk> socialSlot{
      std::make_shared<platform::ScriptedSocial>()};
  platform::ScopedService<platform::AnalyticsSdk> analyticsSlot{
      std::make_shared<platform::RecordingAnalytics>()};
  platform::ScopedService<platform::Reachability> reachSlot{
      std::make_shared<platform::Reachability>()};
  platform::ScriptedSocial* social = static_cast<platform::ScriptedSocial*>(&*socialSlot);
  engine::LogCapture log;
  engine::World world;
  engine::Finger finger{world};
  IdleUI* hud = nullptr;
  std::unique_ptr<IdleManager<PrinterSceneSave>> manager;
};

TEST_F(ManagerPopUpsTest, ALevelUpBonusClosedPaysTheSceneAndReportsThePanel) {
  ASSERT_TRUE(manager->IsInitialized());
  ASSERT_TRUE(hud->IsInitialized());
  const HugeNumber before = manager->CurrentSceneBalance();
  manager->LevelUp();
  Frame();
  ASSERT_TRUE(hud->PopUpBonus->IsShown());
  const HugeNumber shown = hud->PopUpBonus->Bonus();
  EXPECT_EQ(world.FindPath("HUD/PopUpRoot/PopUpBonus/Title")->GetComponent<engine::Text>()->text,
            "Level Up!");
  for (int i = 0; i < 100; ++i) Frame();  // the close button comes within reach after 1.5 s
  TapFrames("HUD/PopUpRoot/PopUpBonus/CloseButton");
  EXPECT_EQ(manager->CurrentSceneBalance(), before + shown);
  const auto* closed = Event("LvlUpClosed");
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->parameters.at("panel"), platform::EventValue(std::string("NotSet")));
  ASSERT_NE(Event("level_achieved"), nullptr);
  EXPECT_EQ(Event("level_achieved")->parameters.at("panel"),
            platform::EventValue(std::string("NotSet")));
}

TEST_F(ManagerPopUpsTest, AWatchedVideoPaysTheLevelUpBonusTimesItsMultiplier) {
  manager->LevelUp();
  Frame();
  const HugeNumber shown = hud->PopUpBonus->Bonus();
  const int multiplier = hud->PopUpBonus->Multiplier();
  EXPECT_EQ(multiplier, manager->EconomySettings.CashBonusMultiplier);
  const HugeNumber before = manager->CurrentSceneBalance();
  TapFrames("HUD/PopUpRoot/PopUpBonus/MultiplyCollectButton");
  EXPECT_EQ(manager->CurrentSceneBalance(),
            before + shown * HugeNumber(static_cast<double>(multiplier)));
  EXPECT_NE(Event("LvlUpMul"), nullptr);
  EXPECT_NE(Event("RVWatched"), nullptr);
}

TEST_F(ManagerPopUpsTest, AFastForwardPopupPaysItsGainIntoCashAndExperience) {
  const HugeNumber cashBefore = manager->CurrentSceneBalance();
  const HugeNumber xpBefore = Save().Xp;
  manager->FastForward(60);
  Frame();
  ASSERT_TRUE(hud->PopUpFastForwardBonus->IsShown());
  const HugeNumber gain = hud->PopUpFastForwardBonus->Bonus();
  EXPECT_EQ(gain, HugeNumber(6000.0));  // 100 a second for 60 seconds
  for (int i = 0; i < 60 * 4; ++i) Frame();
  TapFrames("HUD/PopUpRoot/PopUpFastForwardBonus/CollectButton");
  EXPECT_EQ(manager->CurrentSceneBalance(), cashBefore + gain);
  EXPECT_EQ(Save().Xp, xpBefore + gain);
  EXPECT_NE(Event("FastForward"), nullptr);
}

TEST_F(ManagerPopUpsTest, TheRatingQuestionIsAMessageBoxWhoseAnswerIsReported) {
  clock->AdvanceSeconds(2 * 24 * 3600.0);
  ASSERT_TRUE(manager->TryShowingRating());
  Frame();
  EXPECT_EQ(
      world.FindPath("HUD/PopUpRoot/PopUpInfo/Description")->GetComponent<engine::Text>()->text,
      "Do you like this game?");
  TapFrames("HUD/PopUpRoot/PopUpInfo/DeclineButton");
  const auto* answer = Event("AcceptedRating");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->parameters.at("result"), platform::EventValue(false));
  EXPECT_FALSE(hud->IsPopupOpened());
}

TEST_F(ManagerPopUpsTest, AdsStartOnceTheGameHasStartedAndInterstitialsFollowTheSave) {
  for (int i = 0; i < 3; ++i) Frame();
  auto* video = static_cast<platform::ScriptedRewardedVideo*>(&*videoSlot);
  EXPECT_EQ(video->initializeCount, 1);
  std::vector<bool> answers;
  AdsManager::Instance()->ShowInterstitial("CashBonus", [&](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(answers, std::vector<bool>{false});
  Save().ShowAds = false;  // a player who bought "no ads": only the log line
  AdsManager::Instance()->ShowInterstitial("CashBonus", [&](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_TRUE(log.Contains("IS tried to launch, Placement : CashBonus"));
}

TEST_F(ManagerPopUpsTest, APauseSavesTheStampedVisitAndTheResumeOffersTheAwayGain) {
  const auto savePath = dataDir / "save.json";
  std::filesystem::remove(savePath);
  clock->AdvanceSeconds(90);
  world.SetPaused(true);
  EXPECT_TRUE(std::filesystem::exists(savePath));  // what was earned survives a kill
  EXPECT_EQ(manager->CurrentSceneSave()->LastVisit, clock->UtcNow());
  EXPECT_FALSE(hud->PopUpWelcomeBack->IsShown());

  clock->AdvanceSeconds(600);
  world.SetPaused(false);
  ASSERT_TRUE(hud->PopUpWelcomeBack->IsShown());
  // 100 a second for the 600 seconds away, at the away-gain factor.
  EXPECT_GT(hud->PopUpWelcomeBack->Gain(), HugeNumber());
  EXPECT_LE(hud->PopUpWelcomeBack->Gain(), HugeNumber(60000.0));
}

}  // namespace
