/*
 * Turns drags and wheel steps into shifts of the content's anchored position, then corrects a
 * shift that would open a gap in the viewport. Both inputs go through ScrollBy, which takes canvas
 * units but compares rectangles in screen pixels, so the canvas scale factor converts between
 * them. The dragging flag is only reported and does not affect movement.
 */
#include "platform/engine/scroll_rect.h"

#include <algorithm>

#include "platform/engine/canvas.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/scene_object.h"

namespace engine {

void ScrollRect::OnBeginDrag(PointerEventData&) {
  dragging_ = true;
}
void ScrollRect::OnEndDrag(PointerEventData&) {
  dragging_ = false;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  auto* viewport = GetComponent<RectTransform>();
  Canvas* canvas = viewport ? viewport->GetCanvas() : nullptr;
  float f = canvas ? canvas->ScaleFactor() : 1;
  ScrollBy(e.delta / f);
}

void ScrollRect::OnScroll(PointerEventData& e) {
  ScrollBy(e.scrollDelta * scrollSensitivity);
}

void ScrollRect::ScrollBy(Vector2 delta) {
  RectTransform* c = content.Get();
  if (c == nullptr) return;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  c->anchoredPosition += delta;
  auto* viewport = GetComponent<RectTransform>();
  if (!clamped || viewport == nullptr) return;
  // Keep the content covering the viewport: its edges may not come inside the viewport's.
  Rect view = viewport->ScreenRect();
  // Measured after the shift, so the correction starts from the unclamped place.
  Rect r = c->ScreenRect();
  Canvas* canvas = viewport->GetCanvas();
  float f = canvas ? canvas->ScaleFactor() : 1;
  // Content smaller than the view sits at its start: the left edge, or the top.
  auto fix = [f](float lo, float hi, float vlo, float vhi, bool pinLow) {
    if (hi - lo <= vhi - vlo) return (pinLow ? vlo - lo : vhi - hi) / f;
    // With a scale factor of 2, a low edge at 30 against a view edge at 10 gives (10 - 30) / 2 =
    // -10 canvas units.
    if (lo > vlo) return (vlo - lo) / f;
    if (hi < vhi) return (vhi - hi) / f;
    return 0.0f;
  };
  if (horizontal)
    c->anchoredPosition.x += fix(r.x, r.x + r.width, view.x, view.x + view.width, true);
  if (vertical)
    c->anchoredPosition.y += fix(r.y, r.y + r.height, view.y, view.y + view.height, false);
}

}  // namespace engine
