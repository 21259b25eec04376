// The speed streaks shown during a speed bonus: a mesh whose own material's "_Fade" runs from
// 1.5 (invisible) to 0.2 (fully visible) when activated and back when deactivated, in real time.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/material.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/scene_object.h"

#include <memory>

class SpeedFXScript : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> speedFXObject;
  std::shared_ptr<engine::Material> speedMAT;
  bool isActive = false;
  bool _initialized = false;

  static constexpr float kHidden = 1.5f;
  static constexpr float kShown = 0.2f;

  std::string_view TypeName() const override { return "SpeedFXScript"; }
  void Init();
  void ChangeSpeedFXColor(engine::Color c);
  void Activate(float timeToBeFull);
  void DeActivate(float timeToBeOut);
  void RemapReferences(const engine::ReferenceMap& map) override { map.Remap(speedFXObject); }
};
