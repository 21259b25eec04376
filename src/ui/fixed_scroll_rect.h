// A scroll view nested in another: its drags and wheel steps go to MainScroll, the nearest
// scroll view above it (found at creation), so a list inside a scrolling container scrolls the
// container instead of keeping the finger for itself.
#pragma once

#include "platform/engine/rect_transform.h"
#include "platform/engine/scroll_rect.h"

class FixedScrollRect : public engine::ScrollRect {
 public:
  engine::Handle<engine::ScrollRect> MainScroll;

  void OnBeginDrag(engine::PointerEventData& e) override {
    if (MainScroll) MainScroll->OnBeginDrag(e);
  }
  void OnDrag(engine::PointerEventData& e) override {
    if (MainScroll) MainScroll->OnDrag(e);
  }
  void OnEndDrag(engine::PointerEventData& e) override {
    if (MainScroll) MainScroll->OnEndDrag(e);
  }
  void OnScroll(engine::PointerEventData& e) override {
    if (MainScroll) MainScroll->OnScroll(e);
  }

 protected:
  void Awake() override;
};
