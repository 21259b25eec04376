// The placement of a scene object: local position, rotation and scale relative to its parent,
// with world-space getters and setters computed through the parent chain on demand.
//
// A Transform lives inside its SceneObject and shares its lifetime; hold the SceneObject (by
// Handle) to keep a reference. World values are not cached, so they are always consistent with
// every parent, at the cost of a walk up the chain per world read (scenes here are shallow).
// Every change bumps a process-wide epoch, which lets the physics world skip re-syncing
// colliders when nothing moved.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/engine/math.h"

namespace engine {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Owner() const { return *owner_; }
  // The parent's transform, or null at a root.
  Transform* Parent() const;

  // Local values, relative to the parent (scene units, degrees for Euler angles).
  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Touch();
  }
  Quaternion LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) {
    localRotation_ = q;
    Touch();
  }
  Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) {
    localScale_ = s;
    Touch();
  }

  // World values.
  Vector3 Position() const;
  void SetPosition(Vector3 p);
  Quaternion Rotation() const;
  void SetRotation(Quaternion q);
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  // The world scale as the product of the chain's scales (exact without rotated non-uniform
  // scales, which the game does not use).
  Vector3 LossyScale() const;

  // Unit axes of the object in world space.
  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }

  glm::mat4 LocalMatrix() const;
  glm::mat4 LocalToWorldMatrix() const;
  glm::mat4 WorldToLocalMatrix() const;
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const { return Rotation().Inverse() * world; }

  // Moves by [delta]: in world axes when [world], else in the object's own axes.
  void Translate(Vector3 delta, bool world = false);
  // Turns by Euler [degrees] about the object's own axes.
  void Rotate(Vector3 degrees) { SetLocalRotation(localRotation_ * Quaternion::Euler(degrees)); }

  // Copies the local values of [other] (used by Instantiate).
  void CopyLocalFrom(const Transform& other);

  // Increases whenever any transform in the process changes.
  static std::uint64_t Epoch() { return epoch_; }
  static void BumpEpoch() { ++epoch_; }

 private:
  void Touch() { ++epoch_; }

  SceneObject* owner_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::One();
  static inline std::uint64_t epoch_ = 0;
};

}  // namespace engine
