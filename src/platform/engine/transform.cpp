/*
 * Combines local position, rotation and scale up the parent chain into world values, and undoes
 * the parent's share to store a world value locally. Points go through matrices, while rotation
 * and scale are accumulated from the local parts, so neither has to be extracted from a matrix.
 */
#include "platform/engine/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/scene_object.h"

namespace engine {

Transform* Transform::Parent() const {
  SceneObject* p = owner_->Parent();
  return p ? &p->GetTransform() : nullptr;
}

// Each glm factor is multiplied on the right, so a point is scaled first, then rotated, then
// moved.
glm::mat4 Transform::LocalMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_.glm());
  m *= glm::mat4_cast(localRotation_.glm());
  return glm::scale(m, localScale_.glm());
}

glm::mat4 Transform::LocalToWorldMatrix() const {
  glm::mat4 m = LocalMatrix();
  for (Transform* p = Parent(); p != nullptr; p = p->Parent()) m = p->LocalMatrix() * m;
  return m;
}

glm::mat4 Transform::WorldToLocalMatrix() const {
  // Requires non-zero scales along the chain, since a flattened matrix has no inverse.
  return glm::inverse(LocalToWorldMatrix());
}

Vector3 Transform::Position() const {
  if (Parent() == nullptr) return localPosition_;
  // Column 3 is the translation, which is where the local origin lands.
  return Vector3(glm::vec3(LocalToWorldMatrix()[3]));
}

void Transform::SetPosition(Vector3 p) {
  Transform* parent = Parent();
  SetLocalPosition(parent ? parent->InverseTransformPoint(p) : p);
}

Quaternion Transform::Rotation() const {
  glm::quat q = localRotation_.glm();
  for (Transform* p = Parent(); p != nullptr; p = p->Parent()) q = p->localRotation_.glm() * q;
  return Quaternion(q);
}

void Transform::SetRotation(Quaternion q) {
  Transform* parent = Parent();
  // World rotation is parent * local, hence the inverse on the left: under a parent turned 90
  // degrees, a target of 120 about the same axis stores 30.
  SetLocalRotation(parent ? parent->Rotation().Inverse() * q : q);
}

Vector3 Transform::LossyScale() const {
  Vector3 s = localScale_;
  for (Transform* p = Parent(); p != nullptr; p = p->Parent())
    s = Vector3::Scale(s, p->localScale_);
  return s;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  return Vector3(glm::vec3(LocalToWorldMatrix() * glm::vec4(local.glm(), 1.0f)));
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  return Vector3(glm::vec3(WorldToLocalMatrix() * glm::vec4(world.glm(), 1.0f)));
}

void Transform::Translate(Vector3 delta, bool world) {
  if (world) {
    SetPosition(Position() + delta);
  } else {
    // The delta follows the object's own axes but is not scaled by localScale_.
    SetLocalPosition(localPosition_ + localRotation_ * delta);
  }
}

void Transform::CopyLocalFrom(const Transform& other) {
  localPosition_ = other.localPosition_;
  localRotation_ = other.localRotation_;
  localScale_ = other.localScale_;
  Touch();
}

}  // namespace engine
