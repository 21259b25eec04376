// Speed of the printer's hot paths: a row search that hits on the largest shipped model, a
// search that spends its 500-row budget in empty space, one frame of the controller's and the
// arm's after-update work, and a simulated headless hour (the whole game at 60 frames a second).
// Targets: under 30 µs, under 2 ms, under 10 µs and under 3 s.
#include "game/headless_game.h"
#include "game/printer_scene_builder.h"
#include "platform/debug_console.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/service_slot.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace {

const std::filesystem::path kModels = std::filesystem::path(PI_SOURCE_DIR) / "assets" / "models";

// The printer scene printing the model with the most triangles.
struct Printer {
  platform::ScopedService<platform::DebugConsole> console{
      std::make_shared<platform::DebugConsole>()};
  engine::World world;
  PrinterSceneParts parts = BuildPrinterScene(world, kModels, nullptr);
  PrintController& pc = *parts.controller;

  Printer() {
    auto largest = std::max_element(parts.triangleCounts.begin(), parts.triangleCounts.end());
    pc.Print(static_cast<int>(largest - parts.triangleCounts.begin()), 0, 0);
    world.Tick(1.0 / 60);
  }
};

void BM_HittingRowSearch(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  Printer p;
  // A row through the middle of the first layer.
  const float y = 0.3f, z = 0;
  long long hits = 0;
  for (auto _ : state) {
    p.pc.currentY = y;
    p.pc.currentZ = z;
    p.pc.FindNextStride();
    state.PauseTiming();
    // A hit starts the carriage's move to the row; cancelling it keeps the next search alike.
    hits += p.world.Tweens().IsTweening(p.pc.PrintingHeadMove.Get());
    p.world.Tweens().KillTweensOf(p.pc.PrintingHeadMove.Get());
    state.ResumeTiming();
  }
  state.counters["hits"] = static_cast<double>(hits);
  if (hits < static_cast<long long>(state.iterations())) state.SkipWithError("a search missed");
  state.counters["triangles"] = static_cast<double>(
      *std::max_element(p.parts.triangleCounts.begin(), p.parts.triangleCounts.end()));
}
BENCHMARK(BM_HittingRowSearch)->Unit(benchmark::kMicrosecond);

void BM_SpentRowSearch(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  Printer p;
  // High above every model but below the top: 500 rows find nothing.
  for (auto _ : state) {
    p.pc.currentY = 12;
    p.pc.currentZ = 4;
    p.pc.FindNextStride();
  }
  if (p.pc.currentY < 12.5f) state.SkipWithError("the search did not spend its budget");
}
BENCHMARK(BM_SpentRowSearch)->Unit(benchmark::kMillisecond);

void BM_AfterUpdateFrame(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  Printer p;
  PrintHead& head = *p.pc.Head;
  for (auto _ : state) {
    p.pc.AfterUpdates();
    head.Pose();
  }
}
BENCHMARK(BM_AfterUpdateFrame)->Unit(benchmark::kMicrosecond);

void BM_HeadlessHour(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  // Memory-backed when the machine has it: the measure is the game, not the disk's syncs.
  std::filesystem::path root = std::filesystem::exists("/dev/shm")
                                   ? std::filesystem::path("/dev/shm")
                                   : std::filesystem::temp_directory_path();
  for (auto _ : state) {
    state.PauseTiming();
    HeadlessGameOptions options;
    options.dataDir = root / ("printing-bench-" + std::to_string(::getpid()));
    options.resourceRoot = std::filesystem::path(PI_SOURCE_DIR) / "assets";
    std::filesystem::remove_all(options.dataDir);
    state.ResumeTiming();
    HeadlessGame game(options);
    game.Boot();
    game.RunSeconds(3600);
    state.counters["rows"] = static_cast<double>(game.Printer().RowsPrinted());
    state.PauseTiming();
    std::filesystem::remove_all(options.dataDir);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HeadlessHour)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
