// What a UI element implements to receive pointer events, and what it receives.
//
// A component takes part by deriving from one or more of these interfaces. The event system
// hands each event to the first object, from the hit element up through its parents, that has
// an active and enabled component implementing the matching interface (so a label inside a
// button lets the button take the press).
#pragma once

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class SceneObject;

struct PointerEventData {
  Vector2 position;       // screen pixels, origin bottom-left
  Vector2 pressPosition;  // where the press began
  Vector2 delta;          // movement since the previous event, screen pixels
  Vector2 scrollDelta;
  Handle<SceneObject> hit;            // top-most element under the pointer (may be null)
  Handle<SceneObject> pointerPress;   // object that received the press
  Handle<SceneObject> pointerDrag;    // object that receives the drag
  bool dragging = false;
  // A handler may set this to tell later ones in a forwarding chain the event is taken.
  bool used = false;
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};

}  // namespace engine
