// Tests of the desktop renderer run on an X server of their own: a private Xvfb started for
// the test process (Mesa's software renderer draws into it), so they behave alike on a
// developer's desktop and in CI. Where no X server can start (Xvfb missing), the tests skip
// and say why; they never pass silently.
//
// DesktopTest gives each test a hidden window (its GL context), the renderer over the shipped
// icons, an off-screen target of the world's screen size and a world with one UI canvas.
// Shot() draws the world and reads the pixels back, indexed like the engine's screen: pixels,
// origin bottom-left.
#pragma once

#include "platform/desktop/gl_target.h"
#include "platform/desktop/renderer.h"
#include "platform/desktop/window.h"
#include "platform/engine/canvas.h"
#include "platform/engine/image.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/text.h"
#include "platform/engine/world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The process's private X server; started on first use, stopped at exit.
class TestDisplay {
 public:
  // True when DISPLAY names a running server of ours; otherwise [why] says what failed.
  static bool Ensure(std::string& why);
};

struct Rgba {
  int r, g, b, a;
};

struct Shot {
  int width = 0, height = 0;
  std::vector<std::uint8_t> top;  // rows top first, as read back
  Rgba At(int x, int y) const;    // origin bottom-left
  // Pixels of [r] (screen pixels, origin bottom-left, shrunk by [inset] on each side) within
  // [tolerance] of [c] in every channel, as a fraction of the pixels looked at.
  double Fraction(const engine::Rect& r, Rgba c, int tolerance = 12, float inset = 2) const;
  // The fraction of [r]'s pixels that differ from [c] by more than [tolerance].
  double Differs(const engine::Rect& r, Rgba c, int tolerance = 12, float inset = 2) const;
  void Save(const std::string& file) const;
};

Rgba ToRgba(engine::Color c);

class DesktopTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 540, kHeight = 960;
  // The background the UI canvas is drawn over when no camera clears (the style's deep blue).
  static Rgba Background() {
    return ToRgba({desktop::kBackground.r, desktop::kBackground.g, desktop::kBackground.b, 1});
  }

  void SetUp() override;
  void TearDown() override;

  Shot Take();
  // A new element under [parent] (null: the canvas) centred at [position] of [size] with a
  // solid image of [color].
  engine::SceneObject* Box(std::string name, engine::Vector2 position, engine::Vector2 size,
                           engine::Color color, engine::SceneObject* parent = nullptr,
                           std::string sprite = "");
  engine::Text* Label(std::string name, std::string text, engine::Vector2 position,
                      engine::Vector2 size, int fontSize, engine::Color color,
                      engine::SceneObject* parent = nullptr);

  std::unique_ptr<desktop::Window> window;
  std::unique_ptr<desktop::Renderer> renderer;
  std::unique_ptr<desktop::GlTarget> target;
  std::unique_ptr<engine::World> world;
  engine::SceneObject* canvas = nullptr;
  desktop::FrameStats lastStats;
};
