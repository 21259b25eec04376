// Collision queries against the scene's colliders, on a Bullet collision world (queries only,
// no dynamics). Colliders register themselves when enabled; before each query the world
// brings moved, re-layered or reshaped colliders up to date (nothing is done when nothing
// changed since the last query).
//
// Cost: sphere sweeps against mesh colliders under a uniform scale are solved in closed form
// over the triangles the mesh's tree yields (microseconds for a 10 000-triangle model); a mesh
// collider under a non-uniform scale takes Bullet's general sweep, several times slower.
//
// Layer masks: a collider is seen by a query when (mask >> its object's layer) & 1; use
// Layers::MaskOf / Layers::GetMask. Distances are scene units; directions need not be unit
// length (they are normalised; a zero direction hits nothing).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/layers.h"
#include "platform/engine/math.h"

namespace engine {

class Collider;
class SceneObject;

struct RaycastHit {
  Vector3 point;       // where the ray (or the sphere's surface) touched
  Vector3 normal;      // surface normal at the hit, facing the caster
  float distance = 0;  // along the direction from the origin (for a sphere: of its centre)
  Collider* collider = nullptr;
  SceneObject* object = nullptr;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The nearest collider hit by the ray from [origin] along [direction] within [maxDistance];
  // fills [hit] when given.
  bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance,
               std::uint32_t layerMask = Layers::kAllMask);
  bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance,
               std::uint32_t layerMask = Layers::kAllMask) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask);
  }
  // The first collider touched by a sphere of [radius] swept from [origin] along [direction]
  // for [maxDistance]. Colliders the sphere already overlaps at [origin] are not reported.
  bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit* hit,
                  float maxDistance, std::uint32_t layerMask = Layers::kAllMask);
  // Every collider that overlaps the sphere of [radius] at [center] (each once).
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius,
                                       std::uint32_t layerMask = Layers::kAllMask);

  // Called by colliders.
  void Add(Collider& c);
  void Remove(Collider& c);
  std::size_t ColliderCount() const;

 private:
  void Sync();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
