#include "platform/engine/math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  // fmod of a tiny negative number can round up to exactly 360.
  return d >= 360.0f ? 0.0f : d;
}
}  // namespace

Quaternion Quaternion::Euler(Vector3 degrees) {
  glm::quat qx = glm::angleAxis(glm::radians(degrees.x), glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(glm::radians(degrees.y), glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(glm::radians(degrees.z), glm::vec3(0, 0, 1));
  return Quaternion(glm::normalize(qy * qx * qz));
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  return Quaternion(glm::angleAxis(glm::radians(degrees), glm::normalize(axis.glm())));
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return Quaternion(glm::slerp(a.glm(), b.glm(), t));
}

Vector3 Quaternion::EulerAngles() const {
  // Rotation matrix R = Ry * Rx * Rz; read the angles back from its entries.
  glm::mat3 m = glm::mat3_cast(glm::normalize(glm()));
  // glm is column-major: m[col][row].
  float sx = -m[2][1];
  sx = sx > 1 ? 1 : (sx < -1 ? -1 : sx);
  float ax = std::asin(sx);
  float ay, az;
  if (std::abs(sx) < 0.9999f) {
    ay = std::atan2(m[2][0], m[2][2]);
    az = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: only the sum (or difference) of y and z is defined; put it all in y.
    ay = std::atan2(-m[0][2], m[0][0]);
    az = 0;
  }
  return {Wrap360(glm::degrees(ax)), Wrap360(glm::degrees(ay)), Wrap360(glm::degrees(az))};
}

}  // namespace engine
