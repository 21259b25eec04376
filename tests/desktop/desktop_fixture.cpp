/*
 * Gives the renderer tests a hidden window on a virtual X server, a small scene to fill, and pixel
 * checks on the result. The first set-up in a process starts Xvfb and points DISPLAY at it; later
 * ones reuse that outcome, good or bad. Tests then add boxes and labels under the canvas, and Take
 * renders the world into an off-screen target and reads it back as a Shot. Shot queries count y
 * upwards from the bottom, while the pixel rows are stored top row first.
 */
#include "desktop_fixture.h"

#include <stb_image_write.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>

#include <algorithm>
#include <cmath>

namespace {

struct XServer {
  // Stays -1 until the server has reported its display. The destructor relies on that, as kill
  // with -1 would signal every process the user may signal.
  pid_t pid = -1;
  // Kept apart from ok so that a failed start is remembered and not tried again for each test.
  bool tried = false;
  bool ok = false;
  std::string why;
  ~XServer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      // Reaps the child, so that it has really ended before this process does.
      waitpid(pid, nullptr, 0);
    }
  }
};

XServer& Server() {
  // Built on first use and destroyed at normal process exit, which is what stops Xvfb.
  static XServer server;
  return server;
}

// Forks Xvfb and blocks until it reports a display number through the pipe. On failure it returns
// false with the reason in s.why and leaves s.pid unset.
bool Start(XServer& s) {
  int fds[2];
  if (pipe(fds) != 0) {
    s.why = "cannot make a pipe for Xvfb";
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    s.why = "cannot fork Xvfb";
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    const std::string fd = std::to_string(fds[1]);
    // With -displayfd the server picks a free display itself and writes the number to the pipe, so
    // test processes running side by side do not collide.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    // Reached only if the exec failed. _exit skips the exit handlers and buffered output copied
    // from the parent; the parent looks for 127 below.
    _exit(127);
  }
  // While the parent held a write end, the read below would never see EOF from a dead child.
  close(fds[1]);
  // Xvfb writes its display number once it accepts clients; EOF means it died.
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    int status = 0;
    waitpid(pid, &status, 0);
    s.why = WIFEXITED(status) && WEXITSTATUS(status) == 127
                ? "Xvfb is not installed (scripts/deps installs xvfb)"
                : "Xvfb did not start";
    return false;
  }
  s.pid = pid;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  // Keeps a toolkit that prefers Wayland from opening the window in the user's session.
  unsetenv("WAYLAND_DISPLAY");
  return true;
}

}  // namespace

// Call it before creating a window, since it sets the environment the window depends on. On
// success why comes back empty.
bool TestDisplay::Ensure(std::string& why) {
  XServer& s = Server();
  if (!s.tried) {
    s.tried = true;
    // The test frames are small; Mesa's software renderer would otherwise start a thread per
    // core in every test process, and CTest runs several at once beside timing-sensitive tests.
    setenv("LP_NUM_THREADS", "2", 0);
    s.ok = Start(s);
  }
  why = s.why;
  return s.ok;
}

// Clamps each channel to 0..1 before scaling and rounds to nearest: 0.5 gives 127.5, hence 128.
Rgba ToRgba(engine::Color c) {
  auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

Rgba Shot::At(int x, int y) const {
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  // Flips y to the stored row order. In a frame 4 wide and 3 high, (1, 0) is in the last row, at
  // byte (2 * 4 + 1) * 4 = 36.
  const std::uint8_t* p = &top[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

namespace {
// Compares colour only; alpha is ignored.
bool Near(Rgba a, Rgba b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}
}  // namespace

// The inset trims every side, to leave out blended edges, and the rounding goes inwards. With x
// 10.5, width 20 and inset 1, the columns run from 12 to 28.
double Shot::Fraction(const engine::Rect& r, Rgba c, int tolerance, float inset) const {
  const int x0 = static_cast<int>(std::ceil(r.x + inset));
  const int x1 = static_cast<int>(std::floor(r.x + r.width - inset));
  const int y0 = static_cast<int>(std::ceil(r.y + inset));
  const int y1 = static_cast<int>(std::floor(r.y + r.height - inset));
  long total = 0, hits = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
      ++total;
      if (Near(At(x, y), c, tolerance)) ++hits;
    }
  // An area that is empty or outside the frame gives 0, so Differs reports 1 for it.
  return total ? static_cast<double>(hits) / total : 0.0;
}

double Shot::Differs(const engine::Rect& r, Rgba c, int tolerance, float inset) const {
  return 1.0 - Fraction(r, c, tolerance, inset);
}

void Shot::Save(const std::string& file) const {
  stbi_write_png(file.c_str(), width, height, 4, top.data(), width * 4);
}

void DesktopTest::SetUp() {
  std::string why;
  // The skip returns from SetUp at once, so TearDown may find all the pointers null; reset allows
  // that.
  if (!TestDisplay::Ensure(why)) GTEST_SKIP() << "no X server for the renderer tests: " << why;
  desktop::WindowOptions options;
  options.hidden = true;
  options.vsync = false;
  window = std::make_unique<desktop::Window>(options);
  desktop::RendererOptions ro;
  ro.iconDirectory = std::string(PI_SOURCE_DIR) + "/assets/icons";
  renderer = std::make_unique<desktop::Renderer>(ro);
  target = std::make_unique<desktop::GlTarget>(kWidth, kHeight);
  world = std::make_unique<engine::World>();
  world->GetScreen().SetSize(kWidth, kHeight);
  canvas = world->CreateObject("Canvas");
  canvas->AddComponent<engine::Canvas>();
  canvas->AddComponent<engine::CanvasScaler>();  // 1080×1920 reference: half a unit per pixel
}

// Releases in reverse order of creation: the window goes last because GL objects need its context
// to be freed.
void DesktopTest::TearDown() {
  world.reset();
  target.reset();
  renderer.reset();
  window.reset();
}

Shot DesktopTest::Take() {
  target->Bind();
  lastStats = renderer->Render(*world, kWidth, kHeight);
  Shot s;
  s.width = kWidth;
  s.height = kHeight;
  s.top = target->ReadRgba();
  return s;
}

// Without a parent the box goes under the canvas. The returned pointer must not be used after
// TearDown, which destroys the world.
engine::SceneObject* DesktopTest::Box(std::string name, engine::Vector2 position,
                                      engine::Vector2 size, engine::Color color,
                                      engine::SceneObject* parent, std::string sprite) {
  engine::SceneObject* o = world->CreateObject(std::move(name), parent ? parent : canvas);
  auto* rt = o->AddComponent<engine::RectTransform>();
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  auto* image = o->AddComponent<engine::Image>();
  image->color = color;
  image->sprite = std::move(sprite);
  return o;
}

engine::Text* DesktopTest::Label(std::string name, std::string text, engine::Vector2 position,
                                 engine::Vector2 size, int fontSize, engine::Color color,
                                 engine::SceneObject* parent) {
  engine::SceneObject* o = world->CreateObject(std::move(name), parent ? parent : canvas);
  auto* rt = o->AddComponent<engine::RectTransform>();
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  auto* t = o->AddComponent<engine::Text>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  t->color = color;
  return t;
}
