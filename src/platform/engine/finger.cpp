/*
 * Turns gestures into queued pointer events and world ticks, so a call returns after its frames
 * have run. Paths are first resolved to a screen centre, and the gesture itself is fed as points.
 * Press and release get separate ticks, because events queued together would arrive in a single
 * frame.
 */
#include "platform/engine/finger.h"

#include "platform/engine/event_system.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/world.h"

namespace engine {

std::optional<Vector2> Finger::CenterOf(std::string_view path) const {
  SceneObject* o = world_.FindPath(path);
  if (o == nullptr || !o->ActiveInHierarchy()) return std::nullopt;
  auto* rt = o->GetComponent<RectTransform>();
  if (rt == nullptr || rt->GetCanvas() == nullptr) return std::nullopt;
  return rt->ScreenRect().Center();
}

bool Finger::Tap(std::string_view path) {
  auto center = CenterOf(path);
  if (!center) return false;
  SceneObject* target = world_.FindPath(path);
  auto hits = world_.Events().Raycast(*center);
  // Read before TapAt, since handlers run by its frames may change what lies under the point.
  bool reached = !hits.empty() && hits.front().object->IsChildOf(*target);
  TapAt(*center);
  return reached;
}

void Finger::TapAt(Vector2 point) {
  world_.GetInput().FeedPointerDown(point);
  world_.Tick(frame_);
  world_.GetInput().FeedPointerUp(point);
  world_.Tick(frame_);
}

void Finger::Drag(Vector2 from, Vector2 to, int steps) {
  if (steps < 1) steps = 1;
  world_.GetInput().FeedPointerDown(from);
  world_.Tick(frame_);
  for (int i = 1; i <= steps; ++i) {
    // With 5 steps, i = 1 gives a fifth of the way and i = 5 gives the end point; without the
    // cast, integer division would give 0 until the last step.
    world_.GetInput().FeedPointerMove(from + (to - from) * (static_cast<float>(i) / steps));
    world_.Tick(frame_);
  }
  world_.GetInput().FeedPointerUp(to);
  world_.Tick(frame_);
}

}  // namespace engine
