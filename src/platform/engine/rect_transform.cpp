/*
 * Turns anchors, pivot, offsets and local scale into rectangles and screen pixels. The screen
 * conversions go through one recursive walk, which climbs to the nearest canvas and composes
 * origin and scale on the way back. Nothing is cached, so each call repeats the walk and sees the
 * current field values.
 */
#include "platform/engine/rect_transform.h"

#include <algorithm>

#include "platform/engine/canvas.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

namespace engine {

RectTransform::Frame RectTransform::FrameOf(const SceneObject* o) {
  // Walks up to the canvas, then maps each element's rectangle back down.
  if (o == nullptr) return {};
  if (auto* canvas = o->GetComponent<Canvas>()) {
    float f = canvas->ScaleFactor();
    return Frame{canvas->CanvasRect(), {0, 0}, {f, f}, true};
  }
  Frame parent = FrameOf(o->Parent());
  // With no canvas above, the invalid frame passes down unchanged, and callers must test valid
  // before using it.
  if (!parent.valid) return parent;
  auto* rt = o->GetComponent<RectTransform>();
  if (rt == nullptr) return parent;  // a plain object passes its parent's rectangle through
  Vector2 anchorMin = parent.rect.Min() + Vector2{parent.rect.width * rt->anchorMin.x,
                                                  parent.rect.height * rt->anchorMin.y};
  Vector2 anchorMax = parent.rect.Min() + Vector2{parent.rect.width * rt->anchorMax.x,
                                                  parent.rect.height * rt->anchorMax.y};
  Vector2 box = anchorMax - anchorMin;
  Vector2 size = box + rt->sizeDelta;
  Rect local(-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y);
  // In parent units: a parent spanning -400..400 with anchors 0..1 and pivot 0.5 gives -400 + 400
  // = 0, plus anchoredPosition.
  Vector2 pivotPos =
      anchorMin + Vector2{box.x * rt->pivot.x, box.y * rt->pivot.y} + rt->anchoredPosition;
  Vector3 s = o->GetTransform().LocalScale();
  Frame f;
  f.valid = true;
  f.rect = local;
  // Only the parent's scale applies here; the element's own scale affects its contents, so scaling
  // leaves the pivot where it is.
  f.origin = parent.origin + Vector2{parent.scale.x * pivotPos.x, parent.scale.y * pivotPos.y};
  f.scale = {parent.scale.x * s.x, parent.scale.y * s.y};
  return f;
}

Rect RectTransform::LocalRect() const {
  Vector2 parentSize;
  const SceneObject* parent = OwnerPtr() ? OwnerPtr()->Parent() : nullptr;
  if (parent != nullptr) {
    if (auto* canvas = parent->GetComponent<Canvas>()) {
      parentSize = canvas->CanvasRect().Size();
    } else {
      Frame pf = FrameOf(parent);
      if (pf.valid) parentSize = pf.rect.Size();
    }
  }
  Vector2 size{parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
               parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
  return Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
}

void RectTransform::SetSize(Vector2 size) {
  Vector2 current = Size();
  // The anchor box's share of the size stays put: a box 800 wide with sizeDelta 0, set to 300,
  // gets sizeDelta -500.
  sizeDelta += size - current;
}

Rect RectTransform::ScreenRect() const {
  if (GetComponent<Canvas>() != nullptr) {
    Vector2 s = GetWorld().GetScreen().Size();
    return Rect(0, 0, s.x, s.y);
  }
  Frame f = FrameOf(OwnerPtr());
  if (!f.valid) return {};
  float x0 = f.origin.x + f.scale.x * f.rect.x;
  float x1 = f.origin.x + f.scale.x * (f.rect.x + f.rect.width);
  float y0 = f.origin.y + f.scale.y * f.rect.y;
  float y1 = f.origin.y + f.scale.y * (f.rect.y + f.rect.height);
  // A negative scale swaps the edges; min and abs keep the width and height from going negative.
  return Rect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
}

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const {
  Frame f = FrameOf(OwnerPtr());
  // A zero scale has no inverse, so it is caught before the division.
  if (!f.valid || f.scale.x == 0 || f.scale.y == 0) return {};
  return {(screen.x - f.origin.x) / f.scale.x, (screen.y - f.origin.y) / f.scale.y};
}

Canvas* RectTransform::GetCanvas() const {
  for (const SceneObject* o = OwnerPtr(); o != nullptr; o = o->Parent())
    if (auto* c = o->GetComponent<Canvas>()) return c;
  return nullptr;
}

void RectTransform::Stretch() {
  // The pivot is kept: with zero offsets, any pivot lands on the same fraction of the parent.
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  anchoredPosition = {0, 0};
}

}  // namespace engine
