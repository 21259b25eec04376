// The UI's pointer routing: finds the elements under a screen point and delivers the frame's
// pointer events to their handlers (see pointer_handlers.h).
//
// Hit test: every active, enabled Graphic with raycastTarget under an active, enabled Canvas
// whose screen rectangle contains the point, and not clipped away by a RectMask above it. Raycast returns the hits top-most first: canvases
// by descending sortingOrder, and inside a canvas later-drawn (later in scene order) first.
//
// Routing of one press: down goes to the first PointerDownHandler up from the top-most hit; the
// press object is that one (or, without one, the click handler above the hit). Up goes to the
// press object; a click follows when the release is over the same click handler. Moving more
// than dragThreshold pixels while held begins a drag on the first drag handler above the
// pressed hit; a drag taken by an object other than the click handler cancels the click.
// The wheel goes to the first ScrollHandler above the hit under the pointer.
#pragma once

#include <vector>

#include "platform/engine/input.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/pointer_handlers.h"

namespace engine {

class World;
class SceneObject;
class Graphic;

struct UiHit {
  Graphic* graphic;
  SceneObject* object;
};

class EventSystem {
 public:
  explicit EventSystem(World& world) : world_(world) {}

  // Set false to ignore all pointer events (no element receives any).
  bool enabled = true;
  float dragThreshold = 10;  // screen pixels

  // The UI elements under [screenPoint], top-most first.
  std::vector<UiHit> Raycast(Vector2 screenPoint) const;
  // True when an element catches the pointer at [screenPoint].
  bool IsPointerOverUI(Vector2 screenPoint) const { return !Raycast(screenPoint).empty(); }

  // Delivers [events] in order. Called by the world in the input phase of a frame.
  void Process(const std::vector<PointerInput>& events);

 private:
  void Down(Vector2 p);
  void Move(Vector2 p);
  void Up(Vector2 p);
  void Scroll(Vector2 p, Vector2 delta);

  World& world_;
  PointerEventData data_;
  Handle<SceneObject> clickTarget_;
  Handle<SceneObject> dragCandidate_;
  bool pressed_ = false;
};

// The first object from [o] up through its parents with an active, enabled component
// implementing handler interface H, and that component; {null, null} when none.
template <class H>
struct HandlerHit {
  SceneObject* object = nullptr;
  H* handler = nullptr;
};
template <class H>
HandlerHit<H> FindHandler(SceneObject* o);

}  // namespace engine
