// The desktop window: SDL2 with an OpenGL 3.3 core context (through libepoxy), resizable,
// high-DPI aware, vsync, a minimum size; portrait 540×960 by default. Each frame Pump() moves
// what SDL saw into the engine world: the screen (drawable pixels, dots per inch, the whole
// drawable as the safe area), the pointer (mouse, and touch through SDL's mouse events, in
// pixels with the origin at the bottom-left), the wheel, the back key (Escape), and the
// application pause (minimised or unfocused: paused; shown and focused again: resumed). F11
// toggles full screen. The app decides what a close request and the console key mean.
//
// The game's screen settings are honoured here: Present() paces frames to the screen's target
// frame rate (a display faster than it, or vsync refused, would otherwise spin a core), and the
// desktop's screen saver stays off only while the screen asks never to sleep.
//
// A hidden window serves screenshots and tests: the same context, drawn off-screen.
// Construction throws DisplayError when there is no display to open, and std::runtime_error
// naming the driver and the version it offers when the GL context is not 3.3 core.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>

struct SDL_Window;

namespace engine {
class World;
}

namespace desktop {

class DisplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WindowOptions {
  std::string title = "printer-idle";
  int width = 540, height = 960;  // in window points
  int minWidth = 320, minHeight = 480;
  bool hidden = false;
  bool vsync = true;
};

// What the app acts on after a Pump.
struct WindowEvents {
  bool quit = false;           // the window's close button (or the desktop's quit)
  bool toggleConsole = false;  // the grave key
  std::string text;            // typed text while text input is on
  bool submit = false;         // Return while text input is on
  bool erase = false;          // Backspace while text input is on
  bool cancel = false;         // Escape while text input is on (then it is not the back key)
};

class Window {
 public:
  explicit Window(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles every pending SDL event, feeding [world]; with [textInput] keys go to the text
  // fields of the result instead of the game (Escape too, as cancel).
  WindowEvents Pump(engine::World& world, bool textInput = false);
  // Writes the drawable size, DPI and safe area to [world]'s screen.
  void UpdateScreen(engine::World& world) const;
  void Present();
  void ToggleFullscreen();

  int DrawableWidth() const;
  int DrawableHeight() const;
  // The GL driver and version, e.g. "llvmpipe (LLVM 15.0.6, 256 bits), OpenGL 4.5 (Core...)".
  const std::string& Driver() const { return driver_; }
  // The window's pause state as last delivered to the world.
  bool Paused() const { return paused_; }

 private:
  void SetPaused(engine::World& world, bool paused);
  void ApplyScreenSettings(const engine::World& world);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  std::string driver_;
  bool paused_ = false;
  bool minimised_ = false;
  bool focused_ = true;
  bool textInput_ = false;
  int targetFrameRate_ = -1;  // none: as fast as the swap allows
  int screenSaverOff_ = -1;   // what was last asked of the desktop; -1 not yet
  std::chrono::steady_clock::time_point nextFrame_{};
};

}  // namespace desktop
