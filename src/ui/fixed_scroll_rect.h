// Lets a list inside a scrolling container scroll that container: drags and wheel steps that
// begin on this element go to MainScroll, the nearest scroll view above it (found at creation).
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/pointer_handlers.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/scroll_rect.h"

class FixedScrollRect : public engine::Component,
                        public engine::BeginDragHandler,
                        public engine::DragHandler,
                        public engine::EndDragHandler,
                        public engine::ScrollHandler {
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
