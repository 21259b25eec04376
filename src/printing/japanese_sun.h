// Rays that turn about the view axis at RotatingSpeed degrees per second of real time.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/image.h"
#include "platform/engine/object.h"

class JapaneseSun : public engine::Component {
 public:
  float RotatingSpeed = 5;
  float currentRot = 0;
  engine::Handle<engine::Image> Image;

  std::string_view TypeName() const override { return "JapaneseSun"; }
  void RemapReferences(const engine::ReferenceMap& map) override { map.Remap(Image); }

 protected:
  void Update() override;
};
