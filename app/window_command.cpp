// The game in a window, and `--screenshot FILE.png`: the headless game's world drawn by the
// desktop renderer. The window plays in real time (the game's clock follows the wall clock,
// including the time spent minimised, so the away gain counts it); the screenshot runs the
// simulated seconds as fast as --headless does, draws one frame off-screen and writes a PNG.
#include "commands.h"

#include "platform/data_dir_lock.h"
#include "platform/files.h"

#include "game/headless_game.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

#ifdef PI_HAVE_DESKTOP
#include "economy/idle_game_save_base.h"
#include "economy/idle_scene_save.h"
#include "platform/desktop/console_overlay.h"
#include "platform/desktop/gl_target.h"
#include "platform/desktop/renderer.h"
#include "platform/desktop/sound_board.h"
#include "platform/desktop/window.h"
#include "platform/engine/canvas.h"
#include "ui/idle_ui.h"

#include <chrono>
#include <cmath>
#include <thread>

#include <stdlib.h>
#endif

#include <filesystem>
#include <iostream>

#ifndef PI_HAVE_DESKTOP

int RunWindow(const GameOptions&, const WindowCommandOptions&) {
  std::cerr << "this build has no window (configured with PI_BUILD_DESKTOP=OFF); use --headless\n";
  return 2;
}

#else

namespace {

constexpr const char* kNoDisplay = "no display found: use --headless, or run under xvfb-run";

bool ParseSize(const std::string& text, int& width, int& height) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  try {
    size_t usedW = 0, usedH = 0;
    width = std::stoi(text.substr(0, x), &usedW);
    height = std::stoi(text.substr(x + 1), &usedH);
    if (usedW != x || usedH != text.size() - x - 1) return false;
  } catch (...) {
    return false;
  }
  return width >= 64 && height >= 64 && width <= 8192 && height <= 8192;
}

HeadlessGameOptions GameHostOptions(const GameOptions& options, bool autoPlay) {
  HeadlessGameOptions host;
  host.dataDir = options.dataDir;
  host.offline = options.offline;
  host.resourceRoot = AssetsDirectory();
  host.console = options.console;
  host.autoPlay = autoPlay;
  return host;
}

desktop::RendererOptions RendererFor(const engine::World& world) {
  desktop::RendererOptions r;
  r.iconDirectory = AssetsDirectory() / "icons";
  const engine::Screen& s = world.GetScreen();
  // The HUD's canvas keeps the reference width on phones and the height on wide screens.
  const float scale = std::min(s.width / 1080.0f, s.height / 1920.0f);
  r.iconPixelsPerUnit = std::clamp(1.5f * std::max(scale, 0.5f), 0.75f, 3.0f);
  return r;
}

// Sound cues read from the game's state each frame, so no subsystem has to know about sound.
class SoundCues {
 public:
  void Update(HeadlessGame& game, desktop::SoundBoard& sound, double now) {
    HeadlessGame::Manager& m = game.GameManager();
    IdleGameSaveBase* save = m.GetSave();
    IdleSceneSave* scene = m.CurrentSceneSave();
    if (save == nullptr || scene == nullptr) return;
    sound.SetMuted(!save->SoundActive);
    int upgrades = 0;
    for (int i = 0; i < m.upgradesCount(); ++i) upgrades += scene->GetUpgradeLevel(i);
    const HugeNumber balance = m.CurrentSceneBalance();
    const int popups =
        IdleUI::Instance() ? static_cast<int>(IdleUI::Instance()->OpenedPopUps().size()) : 0;
    if (primed_) {
      if (save->Level > level_)
        sound.Play(desktop::Sound::LevelUp);
      else if (upgrades > upgrades_)
        sound.Play(desktop::Sound::Purchase);
      else if (popups < popups_ && (balance > balance_ || save->HardCurrencyBalance > diamonds_))
        sound.Play(desktop::Sound::Bonus);
      else if (popups > popups_)
        sound.Play(desktop::Sound::Popup);
      else if (balance > balance_ && now - lastTick_ > 0.08) {
        sound.Play(desktop::Sound::RowPrinted);
        lastTick_ = now;
      }
    }
    primed_ = true;
    level_ = save->Level;
    upgrades_ = upgrades;
    balance_ = balance;
    diamonds_ = save->HardCurrencyBalance;
    popups_ = popups;
  }

 private:
  bool primed_ = false;
  int level_ = 0, upgrades_ = 0, popups_ = 0;
  int64_t diamonds_ = 0;
  HugeNumber balance_;
  double lastTick_ = -1;
};

// The window and its GL context, or null with [exitCode] 2 (no display: a usage matter) or 1
// (the display cannot give a GL 3.3 core context; the message names the driver).
std::unique_ptr<desktop::Window> OpenWindow(const desktop::WindowOptions& options, int& exitCode) {
  try {
    return std::make_unique<desktop::Window>(options);
  } catch (const desktop::DisplayError&) {
    std::cerr << kNoDisplay << "\n";
    exitCode = 2;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    exitCode = 1;
  }
  return nullptr;
}

int RunScreenshot(const GameOptions& options, const WindowCommandOptions& window) {
  int width = 0, height = 0;
  if (!ParseSize(window.size, width, height)) {
    std::cerr << "--size must be WxH with each side from 64 to 8192 pixels, e.g. 1080x1920\n";
    return 2;
  }
  if (options.seconds < 0) {
    std::cerr << "--seconds must not be negative\n";
    return 2;
  }
  desktop::WindowOptions wo;
  wo.hidden = true;
  wo.vsync = false;
  int failed = 0;
  std::unique_ptr<desktop::Window> context = OpenWindow(wo, failed);
  if (!context) return failed;
  // The simulated clock runs ahead of the wall clock, so without --data-dir the screenshot
  // plays in a folder of its own, removed afterwards: the player's save is never touched.
  std::filesystem::path scratch;
  if (options.dataDir.empty()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "printer-idle-shot-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::cerr << "printer-idle: cannot create a temporary data folder\n";
      return 2;
    }
    scratch = pattern;
  }
  struct Cleanup {
    std::filesystem::path dir;
    ~Cleanup() {
      std::error_code ec;
      if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
  } cleanup{scratch};
  HeadlessGameOptions host = GameHostOptions(options, true);
  if (int status = ApplyConfigOptions(options, host); status != 0) return status;
  if (!scratch.empty()) host.dataDir = scratch;
  host.prepareWorld = [&](engine::World& world) { world.GetScreen().SetSize(width, height); };
  HeadlessGame game(std::move(host));
  game.Boot();
  game.RunSeconds(options.seconds);
  try {
    desktop::Renderer renderer(RendererFor(game.World()));
    desktop::GlTarget target(width, height);
    target.Bind();
    desktop::FrameStats stats = renderer.Render(game.World(), width, height);
    std::string error;
    if (!desktop::WritePng(window.screenshot, width, height, target.ReadRgba(), error)) {
      std::cerr << error << "\n";
      return 1;
    }
    game.Pause();
    std::cout << "{\"screenshot\":\"" << window.screenshot << "\",\"width\":" << width
              << ",\"height\":" << height << ",\"drawCalls\":" << stats.drawCalls
              << ",\"driver\":\"" << context->Driver() << "\"}" << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "cannot draw the screenshot: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

int RunInteractive(const GameOptions& options) {
  // One game per data folder, as for --headless: a second window would interleave its saves.
  std::filesystem::path dataDir = platform::Files::ResolveDataDirectory(
      options.dataDir.empty() ? std::nullopt
                              : std::optional<std::filesystem::path>(options.dataDir));
  std::string lockError;
  std::optional<platform::DataDirLock> lock = platform::DataDirLock::TryAcquire(dataDir, lockError);
  if (!lock) {
    std::cerr << "printer-idle: " << lockError << "\n";
    return 2;
  }
  int failed = 0;
  std::unique_ptr<desktop::Window> window = OpenWindow(desktop::WindowOptions{}, failed);
  if (!window) return failed;
  engine::Log::Info("window: {}", window->Driver());
  HeadlessGameOptions host = GameHostOptions(options, false);
  // A player's window takes videos as a phone does: the house video plays its countdown over
  // the game (with a skip) before a video reward pays.
  host.rewardedVideos = true;
  if (int status = ApplyConfigOptions(options, host); status != 0) return status;
  desktop::Window* w = window.get();
  host.prepareWorld = [w](engine::World& world) { w->UpdateScreen(world); };
  HeadlessGame game(std::move(host));
  game.Boot();
  auto renderer = std::make_unique<desktop::Renderer>(RendererFor(game.World()));
  desktop::ConsoleOverlay console;
  desktop::SoundBoard sound;
  SoundCues cues;

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  auto start = last;
  double owed = 0;
  bool wasPaused = false;
  for (;;) {
    engine::World& world = game.World();
    console.Attach(world);
    desktop::WindowEvents events = window->Pump(world, console.IsOpen());
    if (events.quit) break;
    if (events.toggleConsole || events.cancel) console.Toggle();
    if (console.IsOpen()) {
      if (!events.text.empty()) console.Type(events.text);
      if (events.erase) console.Erase();
      if (events.submit) console.Submit();
    }
    const auto now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - last).count();
    last = now;
    if (window->Paused()) {
      // A paused app does not run; its clock still moves, so the away gain sees the absence.
      game.Clock().AdvanceSeconds(elapsed);
      wasPaused = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    if (wasPaused) {
      wasPaused = false;
      owed = 0;
    }
    // Fixed 1/60 s game frames, at most four behind, so a slow frame never snowballs.
    owed = std::min(owed + elapsed, 4 * HeadlessGame::kFrameSeconds);
    while (owed >= HeadlessGame::kFrameSeconds) {
      game.Frame();
      owed -= HeadlessGame::kFrameSeconds;
    }
    cues.Update(game, sound, std::chrono::duration<double>(now - start).count());
    engine::World& drawn = game.World();
    renderer->Render(drawn, window->DrawableWidth(), window->DrawableHeight());
    window->Present();
  }
  // Closing the window pauses the app, which saves, then the game stops.
  game.Pause();
  return 0;
}

}  // namespace

int RunWindow(const GameOptions& options, const WindowCommandOptions& window) {
  if (!window.screenshot.empty()) return RunScreenshot(options, window);
  return RunInteractive(options);
}

#endif
