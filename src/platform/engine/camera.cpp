/*
 * Maps scene points to screen pixels and pixels back to rays. Both directions build the view
 * matrix from the object's transform and the projection from the camera's fields and the screen's
 * shape, afresh on each call, so a moved camera or a resized window needs no notification. The
 * projections put depth in -1 to 1, which the ray's near and far points rely on.
 */
#include "platform/engine/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

namespace engine {

float Camera::Aspect() const {
  const Screen& s = GetWorld().GetScreen();
  return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
}

glm::mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  Vector3 eye = t.Position();
  // Left-handed view space: the camera looks down +Z with +X to the right on screen.
  return glm::lookAtLH(eye.glm(), (eye + t.Forward()).glm(), t.Up().glm());
}

glm::mat4 Camera::ProjectionMatrix() const {
  if (orthographic) {
    // On a 540×960 screen the aspect is 0.5625, so a half-height of 5 gives a half-width of
    // 2.8125.
    float h = orthographicSize, w = h * Aspect();
    return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), Aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Screen& s = GetWorld().GetScreen();
  glm::vec4 view = ViewMatrix() * glm::vec4(world.glm(), 1.0f);
  glm::vec4 clip = ProjectionMatrix() * view;
  float w = orthographic ? 1.0f : clip.w;
  // A point level with a perspective camera has w near 0; this avoids dividing by it.
  if (std::abs(w) < 1e-12f) w = 1e-12f;
  float ndcX = clip.x / w, ndcY = clip.y / w;
  return {(ndcX * 0.5f + 0.5f) * static_cast<float>(s.width),
          (ndcY * 0.5f + 0.5f) * static_cast<float>(s.height), view.z};
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
  const Screen& s = GetWorld().GetScreen();
  float ndcX = s.width > 0 ? screen.x / static_cast<float>(s.width) * 2 - 1 : 0;
  float ndcY = s.height > 0 ? screen.y / static_cast<float>(s.height) * 2 - 1 : 0;
  glm::mat4 inv = glm::inverse(ProjectionMatrix() * ViewMatrix());
  glm::vec4 nearP = inv * glm::vec4(ndcX, ndcY, -1, 1);
  glm::vec4 farP = inv * glm::vec4(ndcX, ndcY, 1, 1);
  Vector3 a(glm::vec3(nearP) / nearP.w), b(glm::vec3(farP) / farP.w);
  return Ray{a, (b - a).Normalized()};
}

}  // namespace engine
