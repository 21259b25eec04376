// A light of the 3D scene. A directional light shines along its object's forward axis.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

enum class LightType { Directional, Point, Spot };

class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1;
  float range = 10;      // point and spot lights, scene units
  float spotAngle = 30;  // degrees

  // The direction the light travels (world space).
  Vector3 Direction() const;
};

}  // namespace engine
