// The frame's input: one primary pointer (mouse or first finger), the touch count, the back key
// and the scroll wheel.
//
// Feeding: the backend (or a test) queues what happened since the last frame with the Feed*
// calls; World::Tick takes the queue at the start of the frame, so the frame's state (down/up
// this frame, held, position) is stable for every callback of that frame. A press and release
// between two frames count as both down and up in the same frame, and the UI still sees them
// in order, so quick taps are never lost. Positions are screen pixels, origin bottom-left.
#pragma once

#include <vector>

#include "platform/engine/math.h"

namespace engine {

enum class PointerEventKind { Down, Move, Up, Scroll };

struct PointerInput {
  PointerEventKind kind;
  Vector2 position;
  Vector2 scrollDelta;  // for Scroll
};

class Input {
 public:
  // ---- feeding (between frames) ----
  void FeedPointerDown(Vector2 position);
  void FeedPointerMove(Vector2 position);
  void FeedPointerUp(Vector2 position);
  void FeedScroll(Vector2 position, Vector2 delta);
  void FeedBack() { backQueued_ = true; }
  // Fingers on the screen beyond the primary pointer (multi-touch backends); by default the
  // touch count is 1 while the pointer is held.
  void FeedTouchCount(int count) { touchOverride_ = count; }

  // ---- the frame's state ----
  Vector2 PointerPosition() const { return position_; }
  bool PointerDown() const { return downThisFrame_; }
  bool PointerUp() const { return upThisFrame_; }
  bool PointerHeld() const { return held_; }
  int TouchCount() const;
  bool BackPressed() const { return backThisFrame_; }
  Vector2 ScrollDelta() const { return scroll_; }
  // This frame's pointer events, in the order they happened.
  const std::vector<PointerInput>& FrameEvents() const { return frame_; }

  // Called by the world at the start of a frame.
  void BeginFrame();

 private:
  std::vector<PointerInput> queue_;
  std::vector<PointerInput> frame_;
  Vector2 position_;
  Vector2 scroll_;
  bool held_ = false;
  bool queuedHeld_ = false;
  bool downThisFrame_ = false;
  bool upThisFrame_ = false;
  bool backQueued_ = false;
  bool backThisFrame_ = false;
  int touchOverride_ = -1;
};

}  // namespace engine
