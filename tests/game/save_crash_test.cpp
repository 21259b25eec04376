// A kill -9 trial: the real game saving in a loop is killed at random moments, again and again,
// in one data directory. Every time, the save on disk must parse and load as a whole, and no
// start may ever find it unreadable.
#include "child_process.h"
#include "economy/idle_game_save.h"
#include "economy/json_utils.h"
#include "economy/printer_scene_save.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

TEST(SaveCrashTrial, AKilledGameAlwaysLeavesAWholeSave) {
  const fs::path dir =
      fs::temp_directory_path() / ("printer-idle-kill-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::mt19937 random(20261224);
  std::uniform_int_distribution<int> delayMicros(15000, 70000);
  // A first save to overwrite: a loaded machine may take longer to boot than a kill delay, and
  // kills before any save exists check nothing.
  {
    pid_t first = StartChild(
        {PI_GAME_BINARY, "--headless", "--seconds", "1000000", "--data-dir", dir.string()});
    ASSERT_GT(first, 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(dir / "save.json") && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    ASSERT_TRUE(fs::exists(dir / "save.json")) << "the game never saved";
  }
  // A few hundred kills, within a bound of a few seconds of wall time.
  const auto budget = std::chrono::steady_clock::now() + std::chrono::seconds(6);
  int kills = 0, checked = 0;
  while (kills < 300 && std::chrono::steady_clock::now() < budget) {
    // A long simulation saves every thirty simulated seconds, many times per real second.
    pid_t pid = StartChild(
        {PI_GAME_BINARY, "--headless", "--seconds", "1000000", "--data-dir", dir.string()});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ++kills;
    if (!fs::exists(dir / "save.json")) continue;  // killed before the first save
    std::ifstream in(dir / "save.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    try {
      auto save = JSONUtils::Parse<IdleGameSave<PrinterSceneSave>>(text.str());
      ASSERT_TRUE(save);
      EXPECT_GE(save->UnlockedScenesCount(), 1);
    } catch (const std::exception& e) {
      FAIL() << "after kill " << kills << " the save does not load: " << e.what();
    }
    ++checked;
  }
  std::printf("%d kills, %d saves checked\n", kills, checked);
  EXPECT_GE(kills, 20);
  EXPECT_EQ(checked, kills);  // a save existed before every kill, and each one loaded
  // No start ever found the save unreadable (it would have moved it aside).
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
        << entry.path();
  fs::remove_all(dir);
}

}  // namespace
