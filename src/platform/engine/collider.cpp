/*
 * Registers a collider with the physics world while it is enabled; a shape edit raises its version
 * and the transform epoch.
 */
#include "platform/engine/collider.h"

#include "platform/engine/mesh_renderer.h"
#include "platform/engine/physics_world.h"
#include "platform/engine/world.h"

namespace engine {

void Collider::OnEnable() {
  GetWorld().Physics().Add(*this);
}
void Collider::OnDisable() {
  GetWorld().Physics().Remove(*this);
}

void Collider::ShapeChanged() {
  ++shapeVersion_;
  Transform::BumpEpoch();
}

Mesh* MeshCollider::EffectiveMesh() const {
  if (mesh_) return mesh_.get();
  // Looked up on each call, so a mesh swapped on the renderer is picked up.
  auto* renderer = GetComponent<MeshRenderer>();
  return renderer ? renderer->mesh.get() : nullptr;
}

}  // namespace engine
