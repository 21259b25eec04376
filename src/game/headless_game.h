// The game without a window: the idle manager over the built-in content, in an engine world
// driven by World::Tick at 60 frames a second of simulated time as fast as the machine allows,
// with the device clock a fake that moves only with the frames (so a simulated hour takes what
// the machine needs, not an hour).
//
// A stand-in player plays it: it presses the level-up button when the level is full, buys the
// cheapest affordable upgrade each frame, and unlocks and enters the next printer as soon as it
// is buyable. Without a HUD no popup opens, so bonuses offered by popups are not collected.
// The save lands in the data directory; the run ends as the app's pause does (stamp and save).
#pragma once

#include "economy/game_ports.h"
#include "economy/idle_manager.h"
#include "economy/idle_manager_host.h"
#include "economy/printer_scene_save.h"
#include "game/stand_in_gain_source.h"
#include "platform/clock.h"
#include "platform/engine/world.h"
#include "platform/files.h"
#include "platform/reachability.h"
#include "platform/service_slot.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct HeadlessGameOptions {
  std::filesystem::path dataDir;                  // empty: the default data directory
  std::filesystem::path resourceRoot = "assets";  // the text resources (scriptTest, ...)
  bool offline = false;
  bool autoPlay = true;              // the stand-in player
  std::vector<std::string> console;  // debug console lines run after start-up
  // Runs on every new world before the game's objects are made (the desktop window sets the
  // screen here, so the HUD classifies the real one).
  std::function<void(engine::World&)> prepareWorld;
};

class HeadlessGame : public GameHostPort {
 public:
  using Manager = IdleManager<PrinterSceneSave>;
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  explicit HeadlessGame(HeadlessGameOptions options);
  ~HeadlessGame() override;
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // Creates the manager and runs the start-up (first frame included), then the console lines.
  // The console results are logged; failures do not stop the game.
  void Boot();
  // Runs frames until [seconds] of simulated real time have passed.
  void RunSeconds(double seconds);
  void Frame();
  // Stamps the scene visit and saves, as the app's pause does.
  void Pause();
  // One line of JSON: level, experience, diamonds, unlocked scenes, current scene, balance and
  // the two average gains.
  std::string Summary();
  // True when the game saves and its last save attempt wrote the file.
  bool Saved() const;

  Manager& GameManager() { return *manager_; }
  engine::World& World() { return *world_; }
  platform::FakeClock& Clock() { return *clock_; }

  // GameHostPort
  void ReloadGameScene() override { reloadRequested_ = true; }

 private:
  void CreateManager();
  void DestroyManager();

  HeadlessGameOptions options_;
  std::shared_ptr<platform::FakeClock> clock_;
  platform::ScopedService<platform::Clock> clockSlot_;
  platform::ScopedService<platform::Files> filesSlot_;
  platform::ScopedService<platform::Reachability> reachabilitySlot_;
  std::unique_ptr<engine::World> world_;
  Manager* manager_ = nullptr;  // owned by its host component in world_
  bool reloadRequested_ = false;
};
