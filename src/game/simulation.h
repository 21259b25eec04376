// A simulated stretch of play: the real headless game (the same manager, content, popups and
// configuration a player's start gets, on the fake clock) played by a scripted stand-in, and
// sampled once per simulated minute into a Timeline.
//
// The stand-ins, each a documented policy:
//  - active: plays without pause; each frame it levels up when it can, buys the cheapest
//    affordable upgrade, unlocks and enters the next printer as soon as it can pay for it, and
//    prestiges when the manager allows it and the prestige on offer multiplies the current
//    factor by at least kPrestigeFactor (the prestige popup's "Restart with +N%" is then
//    N >= 100 × (kPrestigeFactor - 1)).
//  - engaged: active, and takes every offer as well: each flying and circle bonus, each popup's
//    video button (the level-up, completion and welcome-back multipliers, bonus confirmations)
//    and the HUD's cash multiplier whenever it is offered. The game has its ads manager, over
//    the desktop rewarded-video stand-in with no countdown, so every video ends watched at the
//    next frame and pays as a watched video does.
//  - idle: opens the game twice a day (at 0 h and 12 h of each simulated day) for five minutes,
//    playing as active does while open; otherwise the game is closed (paused, no frame runs) and
//    the away gain is paid as the game pays it when it comes back.
// The engaged player's device is online (a video needs the internet), the others' offline; no
// configuration address is set either way, so nothing is downloaded, and trusted time is the
// simulated clock. A stand-in who agrees to rate the game opens no browser.
//
// Every frame of an open game runs, at 60 frames a simulated second: there is no coarser step.
// The active and engaged players press something several times a second, so play has no long
// stretch without input to step over, and the idle player's closed hours already cost nothing
// (the clock jumps). Events are counted at the tracking funnel, so the counts hold every event
// the game reports, the services' ("RVWatched", "ObjectCompleted") as well as the economy's.
#pragma once

#include "game/headless_game.h"
#include "game/timeline.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

enum class PlayerKind { Idle, Active, Engaged };

// "idle", "active", "engaged"; nullopt for another word.
std::optional<PlayerKind> ParsePlayerKind(std::string_view word);
const char* PlayerKindName(PlayerKind kind);

struct SimulationOptions {
  double seconds = 86400;  // simulated time to play
  PlayerKind player = PlayerKind::Active;
  uint64_t seed = 1;
  std::filesystem::path dataDir;  // where the simulated save lives (a scratch folder)
  std::filesystem::path resourceRoot = "assets";
  std::vector<std::string> console;  // debug console lines after start-up
  // The configuration, used as if just downloaded (no cache), and the panel the save holds.
  std::optional<std::string> configText;
  std::optional<std::string> panel;
  // Called with each new sample (for writing the CSV as it grows); may be empty.
  std::function<void(const TimelineSample&)> onSample;
  // Asked once per simulated minute: true stops the run there (Ctrl-C).
  std::function<bool()> stopRequested;
};

class Simulation {
 public:
  static constexpr double kSampleSeconds = 60;
  static constexpr float kPrestigeFactor = 1.5f;
  static constexpr double kIdleSessionSeconds = 5 * 60;
  static constexpr double kIdleSessionEvery = 12 * 3600;

  explicit Simulation(SimulationOptions options, std::string label = "default");

  // Plays until the requested time or a stop request. Returns false when stopped early.
  bool Run();

  const Timeline& Result() const { return timeline_; }
  double SimulatedSeconds() const { return simulated_; }
  HeadlessGame& Game() { return *game_; }

 private:
  void PlayMinute();
  void IdleMinute(double minuteStart);
  void MaybePrestige();
  TimelineSample TakeSample() const;

  SimulationOptions options_;
  Timeline timeline_;
  std::unique_ptr<HeadlessGame> game_;
  double simulated_ = 0;
  bool open_ = true;  // idle player: the game is in the foreground
  int popupsShown_ = 0;
  bool popupWasOpen_ = false;
  std::map<std::string, int> events_;
};
