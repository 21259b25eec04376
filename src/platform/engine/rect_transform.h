// The layout of a UI element inside its parent element, in canvas units.
//
// The element's anchors are fractions of the parent's rectangle (anchorMin..anchorMax); its
// size is the anchor box's size plus sizeDelta; its pivot (fractions of its own size) sits at
// the point of the anchor box given by the pivot, moved by anchoredPosition. The scene object's
// local scale (x, y) scales the element and everything under it about the pivot. Objects
// without a RectTransform between an element and its canvas pass the parent's rectangle
// through. Rotation is not part of the UI layout.
//
// Values are plain fields: they are read on demand, so every change shows at the next read.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

class Canvas;

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100, 100};

  // The element's rectangle in its own units, relative to its pivot.
  Rect LocalRect() const;
  // Its size in canvas units (before scales).
  Vector2 Size() const { return LocalRect().Size(); }
  // Sets sizeDelta so that the size becomes [size] with the current anchors and parent.
  void SetSize(Vector2 size);
  // Where the element is on the screen, in screen pixels (origin bottom-left); empty when it is
  // not under a canvas.
  Rect ScreenRect() const;
  // [screen] (pixels) in this element's own units, relative to its pivot: e.g. where a child
  // anchored at this element's pivot must sit to show at that screen point. Zero when the
  // element is not under a canvas.
  Vector2 ScreenToLocal(Vector2 screen) const;
  // The nearest canvas above (or on) this element, or null.
  Canvas* GetCanvas() const;

  // Stretches the element over its whole parent.
  void Stretch();

 private:
  // The parent's rectangle (in the parent's units, relative to its pivot) and the mapping of
  // the parent's units to screen pixels.
  struct Frame {
    Rect rect;
    Vector2 origin;  // screen position of the parent's local (0, 0)
    Vector2 scale;   // screen pixels per parent unit
    bool valid = false;
  };
  static Frame FrameOf(const SceneObject* o);
};

}  // namespace engine
