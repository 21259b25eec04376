// The world's clock, as read during a frame. All values are seconds except frameCount.
// Game time (time, deltaTime) advances by real time × timeScale; unscaled values follow the
// real seconds given to World::Tick. Doubles, so a session of days keeps millisecond precision.
#pragma once

#include <cstdint>

namespace engine {

struct TimeInfo {
  double time = 0;               // game seconds since the world started
  double unscaledTime = 0;       // real seconds since the world started
  double deltaTime = 0;          // game seconds of this frame (0 while timeScale is 0)
  double unscaledDeltaTime = 0;  // real seconds of this frame
  double timeScale = 1;          // game seconds per real second, >= 0
  double fixedDeltaTime = 0.02;  // game seconds per fixed step
  double fixedTime = 0;          // game time of the last fixed step
  std::int64_t frameCount = 0;   // frames started so far; the first Tick is frame 1
  bool inFixedStep = false;      // true while FixedUpdate callbacks run
};

}  // namespace engine
