// Test doubles of the ports the economy calls upward, and a fixture that runs an
// IdleManager<PrinterSceneSave> over a small test scene set on a fake clock, a scripted random
// source and a private data directory.
#pragma once

#include "economy/ads_port.h"
#include "economy/game_ports.h"
#include "economy/game_time.h"
#include "economy/idle_hud.h"
#include "economy/idle_manager.h"
#include "economy/printer_scene.h"
#include "economy/printer_scene_save.h"
#include "economy/tracking_port.h"
#include "platform/clock.h"
#include "platform/debug_console.h"
#include "platform/engine/log.h"
#include "platform/files.h"
#include "platform/haptics.h"
#include "platform/random.h"
#include "platform/reachability.h"
#include "platform/service_slot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One LogAppEvent call, held by value so a test can read it after the caller is gone. An empty
// value means the event was sent without a number, which differs from a value of 0.
struct RecordedEvent {
  std::string name;
  std::optional<float> value;
  TrackingParameters parameters;
  TrackingChannel channel;
};

class RecordingTracker : public TrackingPort {
 public:
  // The double installs itself as the port's instance here and withdraws in its destructor, so it
  // has to outlive the manager that reports through it.
  RecordingTracker() { SetInstance(this); }
  ~RecordingTracker() override { Clear(this); }
  void LogAppEvent(std::string_view name, std::optional<float> value,
                   const TrackingParameters& parameters, TrackingChannel channel) override {
    events.push_back({std::string(name), value, parameters, channel});
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e.name);
    return names;
  }
  std::vector<RecordedEvent> events;
};

struct GivenBonus {
  HugeNumber bonus;
  std::string title, image, message, icon, button, trackingID;
  int multiplier;
};

// The callback is kept, not run: a test plays the player by calling it with true for the accept
// button or false for the decline button.
struct ShownMessage {
  std::string title, description, accept, decline;
  std::function<void(bool)> callback;
};

// Answers the manager's questions from public flags that a test sets, and appends what it is asked
// to show to a vector. It pays nothing itself, so a bonus recorded here has not reached a balance.
class RecordingHud : public IdleHud {
 public:
  RecordingHud() { SetInstance(this); }
  ~RecordingHud() override { Clear(this); }

  DeviceType GetDeviceType() const override { return deviceType; }
  bool IsPopupOpened() const override { return popupOpen; }
  bool IsPointerOverUIObject() const override { return pointerOverUi; }
  bool IsInitialized() const override { return initialized; }
  // Loading, initialising and scene changes share one log, so their order relative to each other
  // can be checked.
  void ShowLoadingScreen(engine::Color, const Picture&) override { log.push_back("ShowLoading"); }
  void HideLoadingScreen() override { log.push_back("HideLoading"); }
  void Initialize() override {
    initialized = true;
    log.push_back("Initialize");
  }
  void OnSceneChanged() override { log.push_back("OnSceneChanged"); }
  void PlayTapParticles(engine::Vector3 p, float scale) override {
    taps.push_back(p);
    // Just the scale of the latest tap is kept, while taps keeps each position.
    tapScale = scale;
  }
  void PopPoints(HugeNumber points, engine::Vector3 pos, const std::string& color,
                 const std::string& bevel) override {
    pops.push_back({points, pos, color, bevel});
  }
  void ShowMessage(const std::string& title, const std::string& description,
                   const std::string& accept, const std::string& decline, const Picture&,
                   std::function<void(bool)> callback) override {
    messages.push_back({title, description, accept, decline, std::move(callback)});
  }
  void GiveBonus(HugeNumber bonus, const std::string& title, const Picture& image,
                 const std::string& message, const Picture& icon, const std::string& button,
                 const std::string& trackingID, int multiplier) override {
    // The values must follow the field order of GivenBonus. Several neighbouring fields are
    // strings, so two swapped ones would still compile and only show up as wrong texts in the
    // tests.
    bonuses.push_back({bonus, title, image, message, icon, button, trackingID, multiplier});
  }
  void GiveFastForwardBonus(HugeNumber bonus, int time, const Picture&, int multiplier) override {
    fastForwards.push_back({bonus, time, multiplier});
  }
  qob::ScriptValue ShowWelcomeBack(HugeNumber gain, const Picture&, int multiplier) override {
    welcomeBacks.push_back({gain, multiplier});
    return welcomeBackPopup;
  }
  void ShowFriendlyBonus(const FriendlyBonusRequest& request) override {
    friendly.push_back(request);
  }
  // With welcomeBackOpen, the last shown popup takes the added gain.
  bool AddToOpenWelcomeBack(HugeNumber gain) override {
    // The empty check also protects back(), which is undefined on an empty vector. A popup showing
    // 100 that takes 50 more stays one entry of 150; false tells the caller that nothing was
    // added.
    if (!welcomeBackOpen || welcomeBacks.empty()) return false;
    welcomeBacks.back().gain += gain;
    return true;
  }
  bool IsUpgradesPopupOpen() const override { return upgradesPopupOpen; }
  void ShowGainEstimator(bool show) override { estimatorShown = show; }
  void SetGainEstimatorTexts(const std::string& nominal, const std::string& actual) override {
    estimatorTexts = {nominal, actual};
  }
  void OpenUpgradesPopup(const std::vector<int>& upgrades,
                         const std::vector<AlternativeUpgradeDisplay>&,
                         const std::string& title) override {
    openedUpgrades.push_back({upgrades, title});
  }
  void ShowSavingDisabled(const std::string& reason) override { savingDisabled.push_back(reason); }

  struct Pop {
    HugeNumber points;
    engine::Vector3 pos;
    std::string color, bevel;
  };
  struct FastForwardShown {
    HugeNumber bonus;
    int time;
    int multiplier;
  };
  struct WelcomeBack {
    HugeNumber gain;
    int multiplier;
  };

  DeviceType deviceType = DeviceType::iPhone;
  bool popupOpen = false;
  bool welcomeBackOpen = false;
  qob::ScriptValue welcomeBackPopup;  // what ShowWelcomeBack hands back (null: no script form)
  bool pointerOverUi = false;
  bool initialized = false;
  float tapScale = 0;
  std::vector<std::string> log;
  std::vector<engine::Vector3> taps;
  std::vector<Pop> pops;
  std::vector<ShownMessage> messages;
  std::vector<GivenBonus> bonuses;
  std::vector<FastForwardShown> fastForwards;
  std::vector<WelcomeBack> welcomeBacks;
  std::vector<FriendlyBonusRequest> friendly;
  std::vector<std::string> savingDisabled;
  bool upgradesPopupOpen = false;
  bool estimatorShown = false;
  // Nominal text first, actual text second.
  std::pair<std::string, std::string> estimatorTexts;
  std::vector<std::pair<std::vector<int>, std::string>> openedUpgrades;
};

class TestConfiguration : public ConfigurationPort {
 public:
  TestConfiguration() { SetInstance(this); }
  ~TestConfiguration() override { Clear(this); }
  bool IsLoaded() const override { return loaded; }
  std::string DecidePanel(const std::string& previous) override {
    // The question is recorded even when the answer is the previous panel, so a test can tell how
    // often and from which panel a decision was asked for.
    decidedFrom.push_back(previous);
    return panel.empty() ? previous : panel;
  }
  void Dump(bool allPanels) override { dumps.push_back(allPanels); }
  void ApplyPanel(const std::string& p) override {
    applied.push_back(p);
    // The hook runs after the panel is recorded, so it finds the new panel last in applied. The
    // check is needed because calling an empty std::function throws.
    if (onApply) onApply(p);
  }

  bool loaded = true;
  std::string panel;  // empty: keep the previous one
  std::vector<std::string> decidedFrom;
  std::vector<std::string> applied;
  std::function<void(const std::string&)> onApply;
  std::vector<bool> dumps;
};

class TestAds : public AdsPort {
 public:
  TestAds() { SetInstance(this); }
  ~TestAds() override { Clear(this); }
  bool IsAdOnScreen() const override { return onScreen; }
  bool onScreen = false;
};

// A scene whose gain rate is set by the test (negative: the printer scene's measured rate).
class RateScene : public PrinterScene {
 public:
  // Zero is a real rate that pays nothing; only a negative value falls back to the measured one.
  double rate = -1;
  // The copy is made as a RateScene so that it keeps the rate and Live() can cast to it. It holds
  // its own rate from then on: changing the template later does not reach a clone already made.
  std::unique_ptr<IdleScene> Clone() const override {
    auto copy = std::make_unique<RateScene>(*this);
    copy->MarkAsCloneOf(*this);
    return copy;
  }
  HugeNumber GetBonusPerSecond() override {
    return rate < 0 ? PrinterScene::GetBonusPerSecond() : HugeNumber(rate);
  }
};

using TestManager = IdleManager<PrinterSceneSave>;

// Member order matters here. Members are built top to bottom and destroyed in reverse, so the
// service slots at the end go first and the manager, declared first, would go last. The destructor
// body therefore gets rid of the manager by hand.
class ManagerFixture : public ::testing::Test {
 protected:
  ManagerFixture()
      : clock_(std::make_shared<platform::FakeClock>(
            base::DateTime(2026, 1, 1, 12, 0, 0, base::DateTimeKind::Utc))),
        random_(std::make_shared<platform::ScriptedRandom>(7)),
        clockSlot_(clock_),
        filesSlot_(std::make_shared<platform::Files>(MakeDataDir(), PI_SOURCE_DIR "/assets")),
        randomSlot_(random_),
        consoleSlot_(std::make_shared<platform::DebugConsole>()) {
    // Game time is shared by the whole process, so the time and scale left by an earlier test are
    // cleared before this one begins.
    GameTime::Reset();
  }

  ~ManagerFixture() override {
    // Runs while the doubles and service slots still exist, since members are destroyed only after
    // this body. The check covers tests that never created a manager or already released it.
    if (manager) manager->OnDestroy();
    manager.reset();
    // With an error code, remove_all reports a failed deletion instead of throwing out of a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  // A manager with three upgrades of the initial curve and three scenes paying [rate] a
  // second (negative: measured), created (Awake) but not started.
  TestManager& Create(double rate = 100) {
    // Assigning over an earlier manager would destroy it without OnDestroy, so a test that boots
    // several times must call OnDestroy and reset before the next round.
    manager = std::make_unique<TestManager>();
    // Awake comes before the upgrades and scenes are filled in; Start is left to the caller, which
    // leaves room to change settings in between.
    manager->Awake();
    for (int i = 0; i < 3; ++i) {
      UpgradeSetting u;
      u.Name = "Upgrade " + std::to_string(i);
      manager->EconomySettings.Upgrades.push_back(u);
    }
    for (int i = 0; i < 3; ++i) {
      auto scene = std::make_shared<RateScene>();
      scene->rate = rate;
      scene->Name = "Printer " + std::to_string(i);
      scene->CurrencyIcon = "coin" + std::to_string(i);
      // The scenes unlock at levels 0, 3 and 6.
      scene->UnlockAtLevel = 3 * i;
      manager->Scenes.push_back(scene);
    }
    return *manager;
  }

  // For tests content with the default settings. One that must change what Start reads calls
  // Create, sets the fields and then calls Start itself.
  TestManager& Boot(double rate = 100) {
    Create(rate);
    manager->Start();
    return *manager;
  }

  // One frame of [seconds] real time: clocks, update, timers, end of frame.
  void Frame(double seconds = 1.0 / 60.0) {
    // Both clocks move by the same real seconds before Update, so timers on game time and dates on
    // the UTC clock stay in step. Needs a manager.
    GameTime::Instance().Advance(seconds);
    clock_->AdvanceSeconds(seconds);
    manager->Update();
    GameTime::Instance().RunDue();
    manager->EndOfFrame();
  }
  void RunFor(double seconds, double step = 0.1) {
    // The small margin absorbs rounding in t. Ten additions of 0.1 give slightly less than 1,
    // which would otherwise run an eleventh frame for one second. A duration that is no multiple
    // of the step is rounded up: 1.05 s in steps of 0.1 runs 11 frames.
    for (double t = 0; t < seconds - 1e-9; t += step) Frame(step);
  }

  // The entry in the manager's scene list, not the running scene. The unchecked cast holds because
  // Create fills the list with RateScene objects only.
  RateScene& Template(int i) {
    return static_cast<RateScene&>(*manager->Scenes[static_cast<size_t>(i)]);
  }
  // The running scene; set its rate here when a test changes the gain after Boot.
  RateScene& Live() { return static_cast<RateScene&>(*manager->CurrentScene()); }
  void WriteSave(const std::string& text) {
    platform::Files::Instance().WriteData("save.json", text);
  }
  std::string ReadSave() { return platform::Files::Instance().ReadData("save.json"); }
  bool SaveExists() { return platform::Files::Instance().DataExists("save.json"); }
  const std::filesystem::path& DataDir() const { return dataDir_; }

  std::unique_ptr<TestManager> manager;
  std::shared_ptr<platform::FakeClock> clock_;
  std::shared_ptr<platform::ScriptedRandom> random_;
  RecordingHud hud;
  RecordingTracker tracker;
  TestConfiguration config;
  TestAds ads;

 private:
  // Called while filesSlot_ is being built. The process id separates test programs running side by
  // side, the counter separates fixtures within one program, and remove_all clears what an earlier
  // process with the same id may have left. The directory is not created here.
  std::filesystem::path MakeDataDir() {
    static std::atomic<int> counter{0};
    dataDir_ = std::filesystem::temp_directory_path() /
               ("economy-tests-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dataDir_);
    return dataDir_;
  }

  // Must stay above filesSlot_: MakeDataDir assigns to this path during that slot's construction,
  // so the path has to exist by then.
  std::filesystem::path dataDir_;
  platform::ScopedService<platform::Clock> clockSlot_;
  platform::ScopedService<platform::Files> filesSlot_;
  platform::ScopedService<platform::Random> randomSlot_;
  platform::ScopedService<platform::DebugConsole> consoleSlot_;
};

// The tolerance is relative for large values and absolute below 1: 72000 may be off by 0.072,
// while 0.5 may be off by 0.000001. A NaN is never near, as its comparison is false. Meant for
// sums and rates that carry rounding; exact amounts are compared with EXPECT_EQ.
inline bool Near(const HugeNumber& a, double b, double tolerance = 1e-6) {
  double v = a.ToLossyDouble();
  return std::abs(v - b) <= tolerance * std::max(1.0, std::abs(b));
}
