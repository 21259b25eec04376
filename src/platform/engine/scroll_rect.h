// A scrolling container: dragging (or the wheel) moves its content element's anchored
// position, along the enabled axes, kept within the viewport (this object's rectangle) when
// clamped. Drags arrive in screen pixels and are converted to canvas units.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/pointer_handlers.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
 public:
  Handle<RectTransform> content;
  bool horizontal = true;
  bool vertical = true;
  bool clamped = true;
  float scrollSensitivity = 30;  // canvas units per wheel step

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;
  void RemapReferences(const ReferenceMap& map) override { map.Remap(content); }

  // Moves the content by [delta] canvas units, within bounds when clamped.
  void ScrollBy(Vector2 delta);
  bool Dragging() const { return dragging_; }

 private:
  bool dragging_ = false;
};

}  // namespace engine
