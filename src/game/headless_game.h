// The game without a window: the idle manager over the built-in content, in an engine world
// driven by World::Tick at 60 frames a second of simulated time as fast as the machine allows,
// with the device clock a fake that moves only with the frames (so a simulated hour takes what
// the machine needs, not an hour).
//
// The printer game's manager runs over the printer scene (models from assets/models) with the
// HUD, so rows are found, drawn and paid exactly as in the window. A stand-in player plays it:
// it presses the level-up button when the level is full, buys the cheapest affordable upgrade
// each frame, unlocks and enters the next printer as soon as it is buyable, presses each open
// popup's plain collect (its close control or Get) through the pointer input, and taps the tap
// button twice a second. It taps through a running tutorial, a step a frame, and watches no
// videos unless told to take every offer (takeOffers). The game scene also holds the sign-in and
// cloud sync (configured from the environment, off unless its settings switch it on) and the
// tutorial with the shipped first-run tutorial, which a new save plays once. The save lands in the
// data directory; the run ends as the app's pause does (stamp and save).
#pragma once

#include "economy/game_ports.h"
#include "economy/idle_manager_host.h"
#include "economy/printer_scene_save.h"
#include "game/printer_scene_builder.h"
#include "platform/clock.h"
#include "platform/engine/world.h"
#include "platform/files.h"
#include "platform/notifications.h"
#include "platform/reachability.h"
#include "platform/service_slot.h"
#include "printing/game_manager.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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
  // The configuration: a text used as if just downloaded (no cache read or written), an
  // address replacing the manager's ConfigUrl, and the panel the save holds at start.
  std::optional<std::string> configText;
  std::optional<std::string> configUrl;
  std::optional<std::string> panel;
  // Trusted time: measured from these addresses when given, else the simulated clock.
  std::vector<std::string> timeSources;
  // Due notifications go to the desktop's notification service instead of the log.
  bool notify = false;
  // A save that has not begun to play starts the shipped first-run tutorial.
  bool firstRunTutorial = true;
  // The ads manager in the game scene, over the rewarded-video service in its slot: offers
  // that need a video then show one, as on a phone. Without it a video button pays at once.
  bool rewardedVideos = false;
  // The stand-in player also takes every offered bonus (flying and circle bonuses) and every
  // rewarded video: a popup's video button rather than its plain collect (once per opening of
  // that popup), and the HUD's multiplier offer whenever it is shown.
  bool takeOffers = false;
};

class IdleUI;

class HeadlessGame : public GameHostPort {
 public:
  using Manager = ::GameManager;
  static constexpr double kFrameSeconds = 1.0 / 60.0;
  // Frames Boot runs at most while the start-up waits for the configuration (a minute; the
  // download gives up after eight seconds).
  static constexpr int kMaxBootFrames = 3600;

  explicit HeadlessGame(HeadlessGameOptions options);
  ~HeadlessGame() override;
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // Creates the manager and runs frames until its start-up has passed the wait for the
  // configuration, then the console lines. While the configuration is downloading, frames are
  // paced in real time, so its limit in game time cannot expire before a real server could
  // answer. The console results are logged; failures do not stop the game.
  void Boot();
  // Keeps the layout fitted to the screen's shape; every frame checks the shape and this runs
  // when it changed (a window resized), and once more when the manager has initialised.
  // - The HUD keeps the reference width on a phone-shaped screen and the reference height on a
  //   wide one; the canvases drawn over it (the tutorial, the house video) follow the same rule,
  //   so a hand or a countdown keeps its size beside the buttons it covers.
  // - The manager picks the cameras' field of view once, at start, from the screen's shape
  //   (phone, notched phone, tablet). A window can turn wider than tall, which no phone does:
  //   the tablet's narrow field of view would crop the printer there, so a landscape screen
  //   keeps the phone's (the printer fits the height; the sides show more of the room), and a
  //   portrait screen gets again what the manager's rule gives its shape.
  void FitToShape();
  // Runs frames until [seconds] of simulated real time have passed.
  void RunSeconds(double seconds);
  void Frame();
  // Stamps the scene visit and saves, as the app's pause does.
  void Pause();
  // Back from the background: the application-resume (away gain, bonus schedule).
  void Resume();
  // While paused: [seconds] pass on the device clock and no frame runs.
  void AwayFor(double seconds);
  // Whether the stand-in player makes its moves in the coming frames.
  void SetAutoPlay(bool on) { options_.autoPlay = on; }
  // One line of JSON: level, experience, diamonds, unlocked scenes, current scene, balance, the
  // two average gains, "saved", the save's A/B panel, and where the print stands (model id,
  // layer, models printed).
  std::string Summary();
  // True when the game saves and its last save attempt wrote the file.
  bool Saved() const;

  Manager& GameManager() { return *manager_; }
  PrintController& Printer() { return *parts_.controller; }
  const PrinterSceneParts& Parts() const { return parts_; }
  engine::World& World() { return *world_; }
  platform::FakeClock& Clock() { return *clock_; }

  // GameHostPort
  void ReloadGameScene() override { reloadRequested_ = true; }
  // The manager's screen settings land on the world's screen (which a window reads) and here.
  void SetTargetFrameRate(int framesPerSecond) override;
  void SetNeverSleep(bool neverSleep) override;
  void SetMultiTouchEnabled(bool enabled) override { multiTouchEnabled_ = enabled; }
  // Whether a backend may feed fingers beyond the primary pointer.
  bool MultiTouchEnabled() const { return multiTouchEnabled_; }

 private:
  void CreateManager();
  // The configuration component, on its own object before the manager's so its start step
  // runs first. After a reload it takes the configuration this run already loaded.
  void CreateConfiguration(IdleManagerBase& manager);
  // The tutorial over the HUD, with the shipped first-run tutorial.
  void CreateTutorial(IdleUI& hud);
  void DestroyManager();
  // The speed streaks are a surface in front of the bonus camera, as wide as a portrait view;
  // a wider view widens it (its streaks with it) so they cover the whole screen.
  void FitSpeedStreaksToView(engine::Vector2 size);

  HeadlessGameOptions options_;
  std::shared_ptr<platform::FakeClock> clock_;
  platform::ScopedService<platform::Clock> clockSlot_;
  platform::ScopedService<platform::Files> filesSlot_;
  platform::ScopedService<platform::Reachability> reachabilitySlot_;
  platform::ScopedService<platform::Notifications> notificationsSlot_;
  std::unique_ptr<TrustedTimePort> simulatedTrustedTime_;
  std::unique_ptr<engine::World> world_;
  Manager* manager_ = nullptr;  // owned by its host component in world_
  PrinterSceneParts parts_;
  bool reloadRequested_ = false;
  bool multiTouchEnabled_ = false;
  bool configurationCreated_ = false;
  // The field of view the scene was made with: the manager's before its start replaces it.
  float phoneFieldOfView_ = 60;
  // What FitToShape last fitted: the screen size and whether the manager was initialised.
  engine::Vector2 fittedSize_{-1, -1};
  bool fittedInitialized_ = false;
};
