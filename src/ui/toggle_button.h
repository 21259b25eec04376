// A two-state picture: OnImage shown in the on state, OffImage in the off state.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"

class ToggleButton : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> OnImage, OffImage;

  void SetState(bool state) {
    if (OnImage) OnImage->SetActive(state);
    if (OffImage) OffImage->SetActive(!state);
  }
  void RemapReferences(const engine::ReferenceMap& map) override {
    map.Remap(OnImage);
    map.Remap(OffImage);
  }
};
