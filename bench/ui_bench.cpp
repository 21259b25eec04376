// Speed of the HUD: one frame of the whole game with every HUD button refreshing and a
// three-line upgrades popup open (target: under 50 µs a frame), and steady floating gain texts
// (ten a frame), which must create no object once the pools are warm.
#include "game/headless_game.h"
#include "platform/debug_console.h"
#include "platform/random.h"
#include "platform/rewarded_video.h"
#include "platform/social.h"
#include "services/ads_manager.h"
#include "ui/idle_ui.h"
#include "ui/pop_up_upgrades.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

namespace {

// The game with its HUD, booted, on a fresh data directory. The headless game makes its world
// as it boots, so the HUD joins after the start-up and is initialised as the start-up would.
struct GameWithHud {
  explicit GameWithHud(const char* name) : game(Options(name)) {
    game.Boot();
    game.World().CreateObject("Ads")->AddComponent<AdsManager>();
    hud = IdleUI::Create(game.World());
    hud->Initialize();
    game.Frame();
  }
  ~GameWithHud() { std::filesystem::remove_all(dataDir); }

  HeadlessGameOptions Options(const char* name) {
    dataDir = std::filesystem::temp_directory_path() /
              (std::string("ui-bench-") + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    HeadlessGameOptions options;
    options.dataDir = dataDir;
    options.resourceRoot = PI_SOURCE_DIR "/assets";
    options.autoPlay = false;
    return options;
  }

  platform::ScopedService<platform::RewardedVideo> video{
      std::make_shared<platform::ScriptedRewardedVideo>()};
  platform::ScopedService<platform::SocialSdk> social{std::make_shared<platform::ScriptedSocial>()};
  platform::ScopedService<platform::DebugConsole> console{
      std::make_shared<platform::DebugConsole>()};
  std::filesystem::path dataDir;
  HeadlessGame game;
  IdleUI* hud = nullptr;
};

// Objects created since the last call: object ids are process-wide and never reused, so a new
// probe's id tells how many objects came before it.
class ObjectCounter {
 public:
  explicit ObjectCounter(engine::World& world) : world_(world) { Probe(); }
  uint64_t CreatedSinceLast() {
    const uint64_t before = last_;
    return Probe() - before - 1;
  }

 private:
  uint64_t Probe() {
    engine::SceneObject* probe = world_.CreateObject("Probe");
    last_ = probe->Id();
    probe->Destroy();
    return last_;
  }
  engine::World& world_;
  uint64_t last_ = 0;
};

void BM_HudFrameWithUpgradesPopup(benchmark::State& state) {
  GameWithHud g("frame");
  auto& manager = g.game.GameManager();
  manager.CurrentSceneSave()->currencyBalance = HugeNumber(1e9);
  g.hud->OnPopUpUpgradesButtonClicked({0, 1, 2}, {}, "Printer");
  for (int i = 0; i < 120; ++i) g.game.Frame();
  for (auto _ : state) g.game.Frame();
  state.SetLabel(g.hud->IsUpgradesPopupOpen() ? "upgrades popup open" : "popup missing");
}
BENCHMARK(BM_HudFrameWithUpgradesPopup)->Unit(benchmark::kMicrosecond);

void BM_PopPointsSteady(benchmark::State& state) {
  GameWithHud g("pop");
  engine::World& world = g.game.World();
  auto popTen = [&] {
    for (int i = 0; i < 10; ++i)
      g.hud->PopPoints(HugeNumber(1234.0), {0, 2, 0}, "PoppingTextSimple",
                       "PoppingTextSimpleBevel");
    g.game.Frame();
  };
  // Warm-up: ten seconds of texts, well past a coin's two-second life, so the pools hold as
  // many texts and coins as the steady state ever keeps in the air (a frame's timing jitter
  // moves that peak by a few).
  for (int i = 0; i < 600; ++i) popTen();
  ObjectCounter counter(world);
  if (counter.CreatedSinceLast() != 0) state.SkipWithError("the object counter counts itself");
  for (auto _ : state) popTen();
  const uint64_t created = counter.CreatedSinceLast();
  state.counters["objects_created"] = static_cast<double>(created);
  state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_PopPointsSteady)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
