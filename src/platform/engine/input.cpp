/*
 * Buffers pointer events in two vectors: the Feed calls append to the queue, and BeginFrame swaps
 * it in and derives the flags, scroll sum and position from it. Events fed during a frame wait for
 * the next BeginFrame.
 */
#include "platform/engine/input.h"

namespace engine {

void Input::FeedPointerDown(Vector2 position) {
  queue_.push_back({PointerEventKind::Down, position, {}});
  queuedHeld_ = true;
}

void Input::FeedPointerMove(Vector2 position) {
  queue_.push_back({PointerEventKind::Move, position, {}});
}

void Input::FeedPointerUp(Vector2 position) {
  queue_.push_back({PointerEventKind::Up, position, {}});
  queuedHeld_ = false;
}

void Input::FeedScroll(Vector2 position, Vector2 delta) {
  queue_.push_back({PointerEventKind::Scroll, position, delta});
}

int Input::TouchCount() const {
  if (touchOverride_ >= 0) return touchOverride_;
  return held_ ? 1 : 0;
}

void Input::BeginFrame() {
  frame_.swap(queue_);
  // After the swap the queue holds the previous frame's events, which would otherwise be delivered
  // again.
  queue_.clear();
  downThisFrame_ = upThisFrame_ = false;
  scroll_ = {};
  for (const auto& e : frame_) {
    if (e.kind == PointerEventKind::Down) downThisFrame_ = true;
    if (e.kind == PointerEventKind::Up) upThisFrame_ = true;
    if (e.kind == PointerEventKind::Scroll) scroll_ += e.scrollDelta;
    position_ = e.position;
  }
  // Down then Up in one batch leaves this false although both flags above are true.
  held_ = queuedHeld_;
  backThisFrame_ = backQueued_;
  backQueued_ = false;
}

}  // namespace engine
