#include "game/simulation.h"

#include "economy/idle_hud.h"
#include "economy/printer_scene_save.h"
#include "economy/tracking_port.h"
#include "platform/app_info.h"
#include "platform/file_system_calls.h"
#include "platform/random.h"
#include "platform/rewarded_video.h"
#include "services/tracking_manager.h"

#include <cmath>

namespace {

// Counts the analytics events by name where every event of the game passes: the tracking
// funnel, which the services report to directly and the economy through its port. The headless
// game has no tracking component, so this port stands in for it (forwarding to the funnel as
// that component does), and the funnel's observer does the counting.
class CountingTracker : public TrackingPort {
 public:
  explicit CountingTracker(std::map<std::string, int>& counts) : previous_(Instance()) {
    SetInstance(this);
    TrackingManager::SetEventObserver(
        [&counts](std::string_view name) { ++counts[std::string(name)]; });
  }
  ~CountingTracker() override {
    TrackingManager::SetEventObserver(nullptr);
    Clear(this);
    if (previous_) SetInstance(previous_);
  }
  void LogAppEvent(std::string_view name, std::optional<float> value,
                   const TrackingParameters& parameters, TrackingChannel channel) override {
    TrackingManager::LogAppEvent(name, value, parameters, channel);
  }

 private:
  TrackingPort* previous_;
};

// The simulated save lives in a scratch folder that is thrown away after the run: it needs the
// atomic replace (a save read back mid-run must be whole) but not the trip to the disk that
// makes a rename survive a power cut. Those syncs were most of a run's wall time, since the
// game saves after every purchase.
class ScratchFileCalls : public platform::FileSystemCalls {
 public:
  ScratchFileCalls() : previous_(Install(this)) {}
  ~ScratchFileCalls() override { Install(previous_); }
  int Sync(int) override { return 0; }
  int SyncDirectory(const char*) override { return 0; }

 private:
  platform::FileSystemCalls* previous_;
};

}  // namespace

std::optional<PlayerKind> ParsePlayerKind(std::string_view word) {
  if (word == "idle") return PlayerKind::Idle;
  if (word == "active") return PlayerKind::Active;
  if (word == "engaged") return PlayerKind::Engaged;
  return std::nullopt;
}

const char* PlayerKindName(PlayerKind kind) {
  switch (kind) {
    case PlayerKind::Idle:
      return "idle";
    case PlayerKind::Active:
      return "active";
    case PlayerKind::Engaged:
      return "engaged";
  }
  return "active";
}

Simulation::Simulation(SimulationOptions options, std::string label)
    : options_(std::move(options)), timeline_(std::move(label)) {}

bool Simulation::Run() {
  platform::ScopedService<platform::Random> random(
      std::make_shared<platform::Random>(options_.seed));
  CountingTracker tracker(events_);
  ScratchFileCalls scratchFiles;
  const bool engaged = options_.player == PlayerKind::Engaged;
  // Videos that end watched at once; installed before the game so its ads manager and the HUD's
  // video overlay see it.
  platform::ScopedService<platform::RewardedVideo> videos(
      std::make_shared<platform::DesktopRewardedVideo>(
          platform::ServiceSlot<platform::Clock>::Shared(), 0.0));
  // A simulated player who agrees to rate the game opens no browser.
  const platform::AppInfo& app = platform::AppInfo::Instance();
  platform::ScopedService<platform::AppInfo> noBrowser(std::make_shared<platform::RecordingAppInfo>(
      platform::AppInfo::Facts{app.Version(), app.ProductName(), app.PlatformWord()}));
  HeadlessGameOptions game;
  game.rewardedVideos = engaged;
  game.takeOffers = engaged;
  // A video needs the internet; the configuration still comes only from the options (no
  // address is set), and trusted time stays the simulated clock.
  game.offline = !engaged;
  game.dataDir = options_.dataDir;
  game.resourceRoot = options_.resourceRoot;
  game.console = options_.console;
  game.configText = options_.configText;
  game.panel = options_.panel;
  game_ = std::make_unique<HeadlessGame>(game);
  game_->Boot();

  timeline_.Add(TakeSample());
  if (options_.onSample) options_.onSample(timeline_.Samples().back());
  bool finished = true;
  while (simulated_ + 1e-9 < options_.seconds) {
    if (options_.stopRequested && options_.stopRequested()) {
      finished = false;
      break;
    }
    double minuteStart = simulated_;
    if (options_.player == PlayerKind::Idle)
      IdleMinute(minuteStart);
    else
      PlayMinute();
    simulated_ = minuteStart + kSampleSeconds;
    timeline_.Add(TakeSample());
    if (options_.onSample) options_.onSample(timeline_.Samples().back());
  }
  if (open_) game_->Pause();
  return finished;
}

void Simulation::PlayMinute() {
  const int frames = static_cast<int>(std::lround(kSampleSeconds / HeadlessGame::kFrameSeconds));
  for (int i = 0; i < frames; ++i) {
    game_->Frame();
    bool open = IdleHud::Instance() != nullptr && IdleHud::Instance()->IsPopupOpened();
    if (open && !popupWasOpen_) ++popupsShown_;
    popupWasOpen_ = open;
  }
  MaybePrestige();
}

void Simulation::IdleMinute(double minuteStart) {
  double intoCycle = std::fmod(minuteStart, kIdleSessionEvery);
  bool shouldBeOpen = intoCycle < kIdleSessionSeconds;
  if (shouldBeOpen && !open_) {
    game_->Resume();
    open_ = true;
  } else if (!shouldBeOpen && open_) {
    game_->Pause();
    open_ = false;
  }
  if (open_)
    PlayMinute();
  else
    game_->AwayFor(kSampleSeconds);
}

void Simulation::MaybePrestige() {
  IdleManagerBase& m = game_->GameManager();
  IdleGameSaveBase* save = m.GetSave();
  if (save == nullptr || !m.UsePrestige || !m.CanPrestigeUp()) return;
  float offered = save->PrestigeMultiplier * m.GetPotentialPrestigeBonus();
  if (offered >= save->PrestigeMultiplier * kPrestigeFactor) m.PrestigeUp(offered);
}

TimelineSample Simulation::TakeSample() const {
  TimelineSample s;
  s.seconds = simulated_;
  IdleManagerBase& m = game_->GameManager();
  s.popupsShown = popupsShown_;
  s.events = events_;
  IdleGameSaveBase* save = m.GetSave();
  if (save == nullptr) return s;
  s.level = save->Level;
  s.xp = save->Xp;
  s.diamonds = save->HardCurrencyBalance;
  s.unlocked = save->UnlockedScenesCount();
  s.prestigeCount = save->PrestigeCount;
  s.prestigeFactor = save->PrestigeMultiplier;
  if (IdleScene* scene = m.CurrentScene()) s.scene = scene->SceneIndex;
  s.cash = m.CurrentSceneBalance();
  s.nominalGain = m.GetAverageNominalGains();
  s.actualGain = m.GetAverageActualGains();
  for (int i = 0; i < s.unlocked; ++i)
    if (auto* scene = dynamic_cast<PrinterSceneSave*>(save->GetSceneSave(i, false)))
      s.modelsPrinted += scene->nbObjectsPrinted;
  return s;
}
