// The debug console as an overlay of the window: a canvas of its own on top of every other
// (sortingOrder 10000), showing the recent commands and their output over the upper half of the
// screen and the line being typed. Submitting a line runs it through the registered console
// commands (DebugConsole) and shows the result. The overlay is made of ordinary UI objects,
// so the renderer draws it like the HUD; while open its panel catches presses.
//
// It lives in one world: after the game reloads its scene (a new world) Attach() builds it
// again there, keeping the history.
#pragma once

#include "platform/engine/object.h"

#include <deque>
#include <string>

namespace engine {
class World;
class SceneObject;
class Text;
}  // namespace engine

namespace desktop {

class ConsoleOverlay {
 public:
  // Makes sure the overlay exists in [world], hidden or shown as it was.
  void Attach(engine::World& world);
  void Toggle();
  bool IsOpen() const { return open_; }
  void Type(const std::string& text);
  void Erase();
  // Runs the typed line; an empty line does nothing.
  void Submit();
  const std::deque<std::string>& History() const { return history_; }

 private:
  void Refresh();

  engine::World* world_ = nullptr;
  engine::Handle<engine::SceneObject> root_;
  engine::Handle<engine::Text> output_;
  engine::Handle<engine::Text> input_;
  std::deque<std::string> history_;
  std::string line_;
  bool open_ = false;
};

}  // namespace desktop
