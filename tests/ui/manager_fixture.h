// The HUD and its popups over the real idle manager: a small three-scene game on a fake clock,
// scripted videos, recorded analytics, a finger on the screen. Boot() builds the game on a
// screen of the given shape (a phone by default).
#pragma once

#include "economy/game_time.h"
#include "economy/idle_manager.h"
#include "economy/printer_scene.h"
#include "economy/printer_scene_save.h"
#include "platform/clock.h"
#include "platform/debug_console.h"
#include "platform/engine/event_system.h"
#include "platform/engine/text.h"
#include "platform/files.h"
#include "platform/random.h"
#include "services/tracking_manager.h"
#include "ui/color_palette.h"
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

// The printer game's manager with the prestige rules a test sets.
class TestManager : public IdleManager<PrinterSceneSave> {
 public:
  float potentialPrestige = 1;
  bool canPrestige = false;
  float GetPotentialPrestigeBonus() override { return potentialPrestige; }
  bool CanPrestigeUp() override { return canPrestige; }
  bool IsPrestigeReady() override { return canPrestige; }
};

class ManagerUiTest : public ::testing::Test {
 protected:
  ManagerUiTest() = default;
  // Builds the game on a [width]×[height] screen whose safe area is [safe] (the whole screen
  // when empty), with [upgrades] upgrades, and runs its first frame.
  void Boot(int width = 1080, int height = 1920, engine::Rect safe = {}, int upgrades = 3) {
    world.GetScreen().SetSize(width, height);
    if (safe.width > 0) world.GetScreen().safeArea = safe;
    GameTime::Reset();
    social->initialized = true;
    world.CreateObject("Tracking")->AddComponent<TrackingManager>();
    world.CreateObject("Ads")->AddComponent<AdsManager>();
    hud = IdleUI::Create(world);
    manager = std::make_unique<TestManager>();
    manager->Awake();
    for (int i = 0; i < upgrades; ++i) {
      UpgradeSetting u;
      u.Name = "Upgrade " + std::to_string(i);
      manager->EconomySettings.Upgrades.push_back(u);
    }
    for (int i = 0; i < 3; ++i) {
      auto scene = std::make_shared<FixedRateScene>();
      scene->Name = "Printer " + std::to_string(i);
      scene->CurrencyIcon = "coin" + std::to_string(i);
      scene->UnlockAtLevel = 3 * i;
      manager->Scenes.push_back(scene);
    }
    manager->Start();
    Frame();
  }
  ~ManagerUiTest() override {
    SetActivePalette(nullptr);  // the HUD installed the shipped one
    if (manager) manager->OnDestroy();
    manager.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  }

  bool ShownPath(const std::string& path) const {
    engine::SceneObject* o = world.FindPath(path);
    return o != nullptr && o->ActiveInHierarchy();
  }
  std::string TextOf(const std::string& path) const {
    engine::SceneObject* o = world.FindPath(path);
    if (o == nullptr) return "<missing " + path + ">";
    auto* text = o->GetComponent<engine::Text>();
    return text ? text->text : "<no text at " + path + ">";
  }
  // Frames of 1/60 s for [seconds].
  void Advance(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) Frame();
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
  std::unique_ptr<TestManager> manager;
};

}  // namespace
