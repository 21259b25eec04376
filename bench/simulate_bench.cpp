// Speed of the simulator: simulated days per wall second for each stand-in player (the real
// game, every frame at 60 frames a second), the time 30 days of active play would take at that
// rate, and `simulate --all-panels` over an eight-panel configuration with 1, 2, 4 and 8 jobs
// (the whole command, child processes included), with the speed-up over one job.
//
// The machine is shared while this runs: pin it (taskset -c N) and take medians of repetitions
// (--benchmark_repetitions=3) before quoting a figure.
#include "game/simulation.h"
#include "platform/engine/log.h"
#include "quiet_process.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using bench::QuietProcess;

namespace fs = std::filesystem;

fs::path ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "pi-simulate-bench-XXXXXX").string();
  return ::mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
}

// Simulated hours per run: enough for the rate to settle past the start-up, short enough to
// repeat. The idle player plays ten minutes a day, so it runs a whole day.
double HoursFor(PlayerKind player) {
  return player == PlayerKind::Idle ? 24 : 0.5;
}

void BM_SimulatedDaysPerSecond(benchmark::State& state) {
  const auto player = static_cast<PlayerKind>(state.range(0));
  state.SetLabel(PlayerKindName(player));
  engine::Log::SetConsoleEnabled(false);
  double simulatedDays = 0, wallSeconds = 0;
  for (auto _ : state) {
    fs::path dir = ScratchFolder();
    if (dir.empty()) {
      state.SkipWithError("cannot make a scratch folder");
      break;
    }
    SimulationOptions options;
    options.seconds = HoursFor(player) * 3600;
    options.player = player;
    options.dataDir = dir;
    options.resourceRoot = PI_SOURCE_DIR "/assets";
    Simulation simulation(options);
    auto start = std::chrono::steady_clock::now();
    bool finished = simulation.Run();
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    simulatedDays += simulation.SimulatedSeconds() / 86400;
    fs::remove_all(dir);
    if (!finished) {
      state.SkipWithError("the run stopped early");
      break;
    }
  }
  engine::Log::SetConsoleEnabled(true);
  if (wallSeconds <= 0) return;
  const double rate = simulatedDays / wallSeconds;
  state.counters["sim_days_per_s"] = rate;
  state.counters["s_for_30_days"] = 30 / rate;
}
BENCHMARK(BM_SimulatedDaysPerSecond)
    ->Arg(static_cast<int>(PlayerKind::Idle))
    ->Arg(static_cast<int>(PlayerKind::Active))
    ->Arg(static_cast<int>(PlayerKind::Engaged))
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

constexpr int kPanels = 8;
constexpr double kPanelHours = 0.1;

// Eight panels, each changing one setting, so every run plays its own game.
std::string EightPanelConfiguration() {
  std::string text;
  for (int i = 0; i < kPanels; ++i)
    text += "panel P" + std::to_string(i + 1) +
            " 10\nGame.MinSecondsAway = " + std::to_string(30 + 10 * i) + "\n";
  return text;
}

double oneJobSeconds = 0;  // the 1-job run's wall time, for the speed-up of the others

void BM_AllPanelsScaling(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  fs::path dir = ScratchFolder();
  if (dir.empty()) {
    state.SkipWithError("cannot make a scratch folder");
    return;
  }
  const fs::path config = dir / "panels.cfg";
  std::ofstream(config) << EightPanelConfiguration();
  QuietProcess simulate({PI_GAME_BINARY, "simulate", "--config", config.string(), "--all-panels",
                         "--jobs", std::to_string(jobs), "--hours", std::to_string(kPanelHours),
                         "--out", (dir / "out").string()});
  double wallSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const int status = simulate.Run();
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
      state.SkipWithError("simulate --all-panels did not exit with 0");
      break;
    }
  }
  fs::remove_all(dir);
  if (wallSeconds <= 0) return;
  const double perRun = wallSeconds / static_cast<double>(state.iterations());
  if (jobs == 1) oneJobSeconds = perRun;
  state.counters["sim_days_per_s"] = kPanels * kPanelHours / 24 / perRun;
  if (oneJobSeconds > 0) state.counters["speedup_vs_1_job"] = oneJobSeconds / perRun;
}
BENCHMARK(BM_AllPanelsScaling)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
