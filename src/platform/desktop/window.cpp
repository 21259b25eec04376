/*
 * Opens an SDL window with an OpenGL 3.3 core context and connects it to the engine's world. Pump
 * drains the event queue, feeds pointer, scroll and touch input to the world, pauses it while the
 * window is minimised or unfocused, and returns what the caller must act on, such as quitting or
 * typed text. It ends by writing the drawable size and DPI into the world's screen and reading
 * back the frame rate and sleep settings. Present swaps the buffers and then paces the loop with
 * the frame rate the last Pump stored.
 */
#include "platform/desktop/window.h"

#include "platform/engine/world.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <thread>

namespace desktop {

namespace {

std::string GlString(GLenum name) {
  // Null when no context is current, and a std::string must not be built from null.
  const GLubyte* s = glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : "unknown";
}

// What a default context of this display offers, for the message when 3.3 core is refused.
std::string OfferedContext(SDL_Window* window) {
  // Drops the 3.3 core request so that the probe gets the driver's default. SDL makes a new
  // context current, which lets GlString query it.
  SDL_GL_ResetAttributes();
  SDL_GLContext probe = SDL_GL_CreateContext(window);
  if (probe == nullptr) return std::string("no context at all (") + SDL_GetError() + ")";
  std::string offered =
      "driver \"" + GlString(GL_RENDERER) + "\" offers OpenGL " + GlString(GL_VERSION);
  SDL_GL_DeleteContext(probe);
  return offered;
}

}  // namespace

Window::Window(const WindowOptions& options) {
  // An empty variable counts as unset, and either of the two is enough to go on.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0'))
    throw DisplayError("no display found");
  // Touch arrives as mouse events; mouse events must not come back as touches.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  // Keeps a fullscreen window on screen when it loses the focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw DisplayError(std::string("no display found (") + SDL_GetError() + ")");

  // Must be set before SDL_CreateWindow, since the window's pixel format is chosen from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height, flags);
  if (window_ == nullptr) {
    // Copied before the clean-up, as later SDL calls may replace the message. The destructor does
    // not run when a constructor throws, so each failure path releases what was made so far.
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error("cannot open a window: " + why);
  }
  SDL_SetWindowMinimumSize(window_, options.minWidth, options.minHeight);
  context_ = SDL_GL_CreateContext(window_);
  if (context_ == nullptr) {
    std::string why = SDL_GetError();
    std::string offered = OfferedContext(window_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error("OpenGL 3.3 core context refused (" + why + "); " + offered);
  }
  SDL_GL_MakeCurrent(window_, context_);
  driver_ = GlString(GL_RENDERER) + ", OpenGL " + GlString(GL_VERSION);
  // epoxy counts major * 10 + minor, so 33 is 3.3; it asks the current context and therefore comes
  // after SDL_GL_MakeCurrent.
  if (epoxy_gl_version() < 33) {
    std::string got = driver_;
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error("OpenGL 3.3 core needed; got " + got);
  }
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
}

Window::~Window() {
  if (textInput_) SDL_StopTextInput();
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int Window::DrawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::DrawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Window::UpdateScreen(engine::World& world) const {
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &pw, &ph);
  SDL_GL_GetDrawableSize(window_, &w, &h);
  engine::Screen& screen = world.GetScreen();
  // SetSize is called only on a real change, though this runs with each Pump.
  if (screen.width != w || screen.height != h) screen.SetSize(w, h);
  float ddpi = 0;
  const int display = SDL_GetWindowDisplayIndex(window_);
  // The display's DPI is scaled by drawable pixels per window point: 800 points on 1600 pixels at
  // 96 gives 192. Without a usable DPI, 96 is the base.
  if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
    screen.dpi = ddpi * (pw > 0 ? static_cast<float>(w) / pw : 1.0f);
  else
    screen.dpi = 96.0f * (pw > 0 ? static_cast<float>(w) / pw : 1.0f);
}

void Window::SetPaused(engine::World& world, bool paused) {
  // The world hears only of changes, so losing the focus and then being minimised pauses it once.
  if (paused == paused_) return;
  paused_ = paused;
  world.SetPaused(paused);
}

WindowEvents Window::Pump(engine::World& world, bool textInput) {
  WindowEvents out;
  if (textInput != textInput_) {
    textInput_ = textInput;
    if (textInput)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }
  int pw = 1, ph = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(window_, &pw, &ph);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  // Window points (top-left origin) to drawable pixels (bottom-left origin).
  auto toPixels = [&](int x, int y) {
    // With a window of 800 by 600 points on 1600 by 1200 pixels, (100, 50) becomes (200, (600 -
    // 50) * 2) = (200, 1100).
    return engine::Vector2{static_cast<float>(x) * dw / std::max(pw, 1),
                           static_cast<float>(ph - y) * dh / std::max(ph, 1)};
  };
  engine::Input& input = world.GetInput();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        out.quit = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
            minimised_ = false;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
          case SDL_WINDOWEVENT_CLOSE:
            out.quit = true;
            break;
          default:
            break;
        }
        // Worked out from both flags after each window event, so a restored window without focus
        // stays paused.
        SetPaused(world, minimised_ || !focused_);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT)
          input.FeedPointerDown(toPixels(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
          input.FeedPointerUp(toPixels(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        input.FeedPointerMove(toPixels(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEWHEEL: {
        // The wheel event's own x and y are scroll amounts, so the pointer's position is asked for
        // separately.
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        input.FeedScroll(toPixels(mx, my), {static_cast<float>(e.wheel.preciseX),
                                            static_cast<float>(e.wheel.preciseY)});
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
        // Only the number of fingers is passed on; positions come through the mouse events SDL
        // makes from touches.
        input.FeedTouchCount(SDL_GetNumTouchFingers(e.tfinger.touchId));
        break;
      case SDL_TEXTINPUT:
        // Appended, since one Pump may see several text events.
        if (textInput_) out.text += e.text.text;
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE) {
          // While text is typed (the console), Escape leaves the text field, not the game.
          if (textInput_)
            out.cancel = true;
          else
            input.FeedBack();
        } else if (e.key.keysym.sym == SDLK_F11) {
          ToggleFullscreen();
        } else if (e.key.keysym.scancode == SDL_SCANCODE_GRAVE) {
          // Matched by scancode, the key's place on the keyboard, so it does not depend on the
          // layout as the keys above do.
          out.toggleConsole = true;
        } else if (textInput_ &&
                   (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)) {
          out.submit = true;
        } else if (textInput_ && e.key.keysym.sym == SDLK_BACKSPACE) {
          out.erase = true;
        }
        break;
      default:
        break;
    }
  }
  // The grave key also types its character; the console must not receive it.
  if (out.toggleConsole) std::erase(out.text, '`');
  // After the event loop, so a resize handled there reaches the world in the same call.
  UpdateScreen(world);
  ApplyScreenSettings(world);
  return out;
}

void Window::ApplyScreenSettings(const engine::World& world) {
  const engine::Screen& screen = world.GetScreen();
  targetFrameRate_ = screen.targetFrameRate;
  const int off = screen.neverSleep ? 1 : 0;
  // SDL is called only when the wish changes.
  if (off == screenSaverOff_) return;
  screenSaverOff_ = off;
  if (off)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

void Window::Present() {
  SDL_GL_SwapWindow(window_);
  // Zero or less means no cap here; vsync may still hold back the swap.
  if (targetFrameRate_ <= 0) return;
  // Sleep off what is left of this frame's share; a frame that ran late starts the count anew
  // rather than rushing the next ones to catch up.
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(1.0 / targetFrameRate_));
  const auto now = Clock::now();
  // The second test rejects a deadline more than one period away: after a change from 10 to 60
  // frames per second the old one may be nearly 100 ms off, and the count restarts instead of
  // sleeping that long.
  if (nextFrame_ > now && nextFrame_ - now <= period) {
    std::this_thread::sleep_until(nextFrame_);
    // Counted from the deadline and not from the waking time, so oversleeping does not add up: due
    // at 100 ms and awake at 101, the next frame at 60 per second is due at 116.7.
    nextFrame_ += period;
  } else {
    nextFrame_ = now + period;
  }
}

void Window::ToggleFullscreen() {
  // The constant includes the plain fullscreen bit, so either kind of fullscreen counts and is
  // left.
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace desktop
