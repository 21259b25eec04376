// A viewpoint on the 3D scene: looks along its object's forward (+Z) axis with its up (+Y).
// Perspective with a vertical field of view in degrees, or orthographic with a half-height in
// scene units. The viewport is the whole screen (World::GetScreen()). Screen points are pixels,
// origin bottom-left; z of a screen point is the distance in front of the camera in scene units.
#pragma once

#include <glm/glm.hpp>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the visible height, scene units
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  float depth = 0;  // cameras draw in increasing depth
  std::uint32_t cullingMask = 0xFFFFFFFFu;

  float Aspect() const;
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix() const;
  // [world] on the screen: x, y in pixels, z the distance in front of the camera.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // The ray from the camera through screen pixel [screen].
  Ray ScreenPointToRay(Vector2 screen) const;
};

}  // namespace engine
