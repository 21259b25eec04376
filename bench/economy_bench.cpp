// Speed of the economy's hot paths: a gain (every printed row and bonus), an upgrade price
// (every visible purchase button, every frame), and the headless game at 60 frames a second.
#include "game/headless_game.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

namespace {

std::filesystem::path BenchDataDir(const char* name) {
  auto dir = std::filesystem::temp_directory_path() /
             (std::string("economy-bench-") + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

HeadlessGameOptions Options(const char* name, bool autoPlay) {
  HeadlessGameOptions options;
  options.dataDir = BenchDataDir(name);
  options.autoPlay = autoPlay;
  return options;
}

void BM_GainCurrency(benchmark::State& state) {
  HeadlessGame game(Options("gain", false));
  game.Boot();
  auto& manager = game.GameManager();
  const engine::Vector3 head{0, 2, 0};
  HugeNumber reward(5);
  for (auto _ : state) {
    manager.GainCurrency(reward, -1, head, 1, false);
  }
  benchmark::DoNotOptimize(manager.CurrentSceneBalance());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GainCurrency);

void BM_GainCurrencyGrouped(benchmark::State& state) {
  HeadlessGame game(Options("grouped", false));
  game.Boot();
  auto& manager = game.GameManager();
  manager.AggregateGains = true;
  float x = 0;
  for (auto _ : state) {
    x = x > 30 ? 0 : x + 0.7f;
    manager.GainCurrency(HugeNumber(5), -1, engine::Vector3{x, 2, 0}, 1, false);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GainCurrencyGrouped);

void BM_GetUpgradeCost(benchmark::State& state) {
  HeadlessGame game(Options("cost", false));
  game.Boot();
  auto& manager = game.GameManager();
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(manager.GetUpgradeCost(i % 3, 1 + i % 24));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetUpgradeCost);

// One simulated hour (216 000 frames) of the headless game with the stand-in player, per
// iteration; the counter is simulated hours per wall-clock second.
void BM_HeadlessHour(benchmark::State& state) {
  HeadlessGame game(Options("hour", true));
  game.Boot();
  for (auto _ : state) {
    game.RunSeconds(3600);
  }
  state.counters["simulated_hours_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessHour)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
