// Speed of the live configuration: parsing a 1,000-line text, rewriting a patch under ten
// aliases, applying 1,000 patches to the running manager, and a cold start of the headless game
// with a cached 1,000-line configuration (the whole process, as a player's start would be).
#include "config/config_cipher.h"
#include "config/config_manager.h"
#include "config/reflection_patcher.h"
#include "game/headless_game.h"
#include "platform/engine/log.h"
#include "platform/files.h"
#include "quiet_process.h"

#include <benchmark/benchmark.h>


#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using bench::QuietProcess;

// Each alias after the first is written in terms of an earlier one. Every line must end in a
// newline, because ThousandLineConfig searches for one to split the text.
constexpr const char* kAliases =
    "#alias Game IdleManagerBase.Instance\n"
    "#alias Economy Game.EconomySettings\n"
    "#alias Upgrades Economy.Upgrades\n"
    "#alias Scenes Game.Scenes\n";

// A 1,000-line configuration as designers write them: aliases, comments, twenty sets, ten
// panels that include sets, patches of the manager's settings, and script blocks.
std::string ThousandLineConfig() {
  // The count is 9 opening lines, 20 sets of 22 lines and 10 panels of 47, which makes 919; the
  // last loop adds 81 filler lines to reach 1,000. Changing any block shifts that sum.
  std::vector<std::string> lines;
  for (const char* p = kAliases; *p;) {
    const char* e = std::strchr(p, '\n');
    lines.emplace_back(p, e);
    p = e + 1;
  }
  lines.push_back("// Global tuning");
  lines.push_back("Economy.SceneUpgradeRatio = 1.2");
  lines.push_back("#script onStart");
  lines.push_back("  $starts = 1;");
  lines.push_back("#endscript");
  for (int s = 0; s < 20; ++s) {
    lines.push_back("config set" + std::to_string(s) + ":");
    // Set 3 with i = 5, for example, yields "Upgrades[2].BaseCost = 65 // cost 5", so the costs
    // differ across all sets while the index stays within 0 to 2.
    for (int i = 0; i < 20; ++i)
      lines.push_back("Upgrades[" + std::to_string(i % 3) + "].BaseCost = " +
                      std::to_string(s * 20 + i) + " // cost " + std::to_string(i));
    lines.push_back("Scenes[1].UnlockCost = " + std::to_string(s + 1) + ".5#3");
  }
  for (int p = 0; lines.size() < 990 && p < 10; ++p) {
    lines.push_back("panel P" + std::to_string(p) + " 10 platform-desktop minversion-0.1");
    // Panel p takes sets p and p + 10, so the ten panels together use each of the twenty sets
    // once.
    lines.push_back("set set" + std::to_string(p));
    lines.push_back("set set" + std::to_string(p + 10));
    lines.push_back("run onStart");
    lines.push_back("#script");
    lines.push_back("  $panel = \"P" + std::to_string(p) + "\";");
    lines.push_back("#endscript");
    for (int i = 0; i < 40; ++i)
      lines.push_back("Game.MinSecondsAway = " + std::to_string(30 + i) + ";");
  }
  while (lines.size() < 1000) lines.push_back("Economy.LevelUpXPMultiply = 1.5");
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

void BM_ParseConfig1000Lines(benchmark::State& state) {
  // Console logging is switched off so that writing messages does not count towards the parse
  // time.
  engine::Log::SetConsoleEnabled(false);
  const std::string text = ThousandLineConfig();
  for (auto _ : state) {
    ConfigManager::ParseConfig(text);
    benchmark::DoNotOptimize(ConfigManager::Panels().size());
  }
  // The text defines ten panels and twenty sets; reporting what the last parse left shows whether
  // the parser took them in.
  state.counters["panels"] = static_cast<double>(ConfigManager::Panels().size());
  state.counters["sets"] = static_cast<double>(ConfigManager::ConfigSets().size());
}
BENCHMARK(BM_ParseConfig1000Lines)->Unit(benchmark::kMicrosecond);

void BM_SubstitutesAliasesTenAliases(benchmark::State& state) {
  // Aliases are shared static state, so the table is cleared before and after to keep the count at
  // ten, four named ones plus U0 to U5, and to leave none behind for other benchmarks.
  ReflectionPatcher::ClearAliases();
  ReflectionPatcher::AddAlias("Game", "IdleManagerBase.Instance");
  ReflectionPatcher::AddAlias("Economy", "Game.EconomySettings");
  ReflectionPatcher::AddAlias("Upgrades", "Economy.Upgrades");
  ReflectionPatcher::AddAlias("Scenes", "Game.Scenes");
  for (int i = 0; i < 6; ++i)
    ReflectionPatcher::AddAlias("U" + std::to_string(i), "Upgrades[" + std::to_string(i) + "]");
  const std::string patch = "U3.BaseCost = Scenes[1].UnlockCost.ToDouble() * 1.5#3 + U1.Offset";
  for (auto _ : state) benchmark::DoNotOptimize(ReflectionPatcher::SubstitutesAliases(patch, true));
  ReflectionPatcher::ClearAliases();
}
BENCHMARK(BM_SubstitutesAliasesTenAliases);

// Gives a path with the process id in it, so that two benchmark processes do not share a folder.
// Leftovers are deleted, but the folder itself is not created; the caller does that if it needs to
// write there first.
std::filesystem::path BenchDataDir(const char* name) {
  auto dir = std::filesystem::temp_directory_path() /
             (std::string("config-bench-") + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

void BM_Apply1000Patches(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  HeadlessGameOptions options;
  options.dataDir = BenchDataDir("apply");
  options.autoPlay = false;
  HeadlessGame game(options);
  // The game is booted outside the timed loop, so that only applying the patches is measured.
  game.Boot();
  std::string text = kAliases;
  for (int i = 0; i < 1000; ++i) {
    // Cycles through four kinds of patch, 250 of each, so that different targets and value forms
    // are mixed: i = 5 gives a multiplier of 1.5, i = 6 sets Upgrades[0].BaseCost to 6, and i = 7
    // gives an unlock cost of 7.5#2.
    switch (i % 4) {
      case 0:
        text += "Game.MinSecondsAway = " + std::to_string(i) + "\n";
        break;
      case 1:
        text += "Economy.LevelUpXPMultiply = 1." + std::to_string(i) + "\n";
        break;
      case 2:
        text += "Upgrades[" + std::to_string(i % 3) + "].BaseCost = " + std::to_string(i) + "\n";
        break;
      default:
        text += "Scenes[1].UnlockCost = " + std::to_string(i) + ".5#2\n";
        break;
    }
  }
  ConfigManager::ParseConfig(text);
  for (auto _ : state) ConfigManager::ApplyConfiguredPanel("NotSet");
  // Counts patches rather than passes, so the report shows patches per second; the four alias
  // lines are left out.
  state.SetItemsProcessed(state.iterations() * 1000);
  ConfigManager::ParseConfig("");
  std::filesystem::remove_all(options.dataDir);
}
BENCHMARK(BM_Apply1000Patches)->Unit(benchmark::kMillisecond);

// The whole process: `printer-idle --headless --seconds 0 --offline` with the 1,000-line text
// in its ciphered cache. Wall time per start, output discarded.
void BM_ColdStartWithCachedConfig(benchmark::State& state) {
  const std::filesystem::path dir = BenchDataDir("cold");
  // WriteFile below needs a folder to write into, and BenchDataDir only returned its name.
  std::filesystem::create_directories(dir);
  platform::Files::WriteFile(dir / "config.txtr", ConfigCipher::Encrypt(ThousandLineConfig()));
  const std::string dataDir = dir.string();
  QuietProcess start({PI_GAME_BINARY, "--headless", "--seconds", "0", "--offline", "--data-dir",
                      dataDir});
  // All starts share one data folder, so later ones find whatever an earlier one left there as
  // well as the cached text.
  for (auto _ : state) {
    if (start.Run() != 0) {
      // The benchmark library requires leaving the loop after SkipWithError; the break still
      // reaches the folder's removal below.
      state.SkipWithError("the game did not exit with 0");
      break;
    }
  }
  std::filesystem::remove_all(dir);
}
// The work happens in a child process, so this process's own CPU time would be close to nothing;
// wall time must drive both the result and the choice of iteration count.
BENCHMARK(BM_ColdStartWithCachedConfig)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Stands outside the unnamed namespace because it defines main, which has to be global.
BENCHMARK_MAIN();
