// A debug control of the global time scale: doubles it up to 32 or halves it down to 1, and
// labels itself "Speed X" followed by the speed.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/text.h"

class SpeedButton : public engine::Component {
 public:
  int speed = 1;
  engine::Handle<engine::Text> Label;

  std::string_view TypeName() const override { return "SpeedButton"; }
  void OnClick();
  void OnSlowDownClick();
  void UpdateSpeed();
  void RemapReferences(const engine::ReferenceMap& map) override { map.Remap(Label); }

 protected:
  void Start() override { UpdateSpeed(); }
};
