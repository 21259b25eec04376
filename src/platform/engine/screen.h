// The display the game runs on, in pixels. Set by the backend (the desktop window, or a test);
// headless it is a 1080×1920 portrait phone. The safe area is the part of the screen not covered
// by notches or rounded corners, in screen pixels with the origin at the bottom-left.
#pragma once

#include "platform/engine/math.h"

namespace engine {

struct Screen {
  int width = 1080;
  int height = 1920;
  float dpi = 420;
  Rect safeArea{0, 0, 1080, 1920};
  // Frames per second the game asks the backend for; -1 leaves the backend's own pace.
  int targetFrameRate = -1;
  // The game asks the device to keep the display on while it runs.
  bool neverSleep = false;

  // Resizes the screen; the safe area becomes the whole screen.
  void SetSize(int w, int h) {
    width = w;
    height = h;
    safeArea = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
  }
  Vector2 Size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
};

}  // namespace engine
