// A test's finger on the screen: presses UI elements by path, the way a player would, by
// feeding the world's input and running frames. Nothing here bypasses the UI raycast: a press
// lands on whatever is top-most at that point.
#pragma once

#include <optional>
#include <string_view>

#include "platform/engine/math.h"

namespace engine {

class World;

class Finger {
 public:
  explicit Finger(World& world, double frameSeconds = 1.0 / 60)
      : world_(world), frame_(frameSeconds) {}

  // The screen centre of the UI element at [path] (World::FindPath), when it is on screen
  // under a canvas and active in hierarchy.
  std::optional<Vector2> CenterOf(std::string_view path) const;
  // Presses and releases the centre of the element at [path]: one frame held, one frame for the
  // release. Returns true when the element (or one of its children) was the top-most hit,
  // false (pressing nothing) when it is not found or not shown, and false after pressing when
  // something else covered it.
  bool Tap(std::string_view path);
  // Presses and releases at [point]: one frame down, one frame up.
  void TapAt(Vector2 point);
  // Presses at [from], moves to [to] in [steps] frames, releases.
  void Drag(Vector2 from, Vector2 to, int steps = 5);

 private:
  World& world_;
  double frame_;
};

}  // namespace engine
