// Collision shapes attached to scene objects, for the world's physics queries. A collider takes
// part in queries while it is enabled and its object is active in hierarchy; it sits on its
// object's layer and follows its object's world position, rotation and scale (picked up at the
// next query after any change). Shape values are in the object's local units.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/mesh.h"

namespace engine {

class PhysicsWorld;
struct ColliderBody;

class Collider : public Component {
 public:
  Collider();
  Collider(const Collider& other);
  ~Collider() override;

  // Bumped when the shape changes, so the physics world rebuilds it.
  std::uint64_t ShapeVersion() const { return shapeVersion_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  std::unique_ptr<ColliderBody> body_;
  std::uint64_t shapeVersion_ = 1;
};

class BoxCollider : public Collider {
 public:
  Vector3 Center() const { return center_; }
  void SetCenter(Vector3 c) {
    center_ = c;
    ShapeChanged();
  }
  Vector3 Size() const { return size_; }
  void SetSize(Vector3 s) {
    size_ = s;
    ShapeChanged();
  }

 private:
  Vector3 center_;
  Vector3 size_ = Vector3::One();
};

class SphereCollider : public Collider {
 public:
  Vector3 Center() const { return center_; }
  void SetCenter(Vector3 c) {
    center_ = c;
    ShapeChanged();
  }
  float Radius() const { return radius_; }
  void SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
  }

 private:
  Vector3 center_;
  float radius_ = 0.5f;
};

// Triangles of a mesh, both faces solid. Without a mesh of its own it uses the mesh of the
// MeshRenderer on the same object.
class MeshCollider : public Collider {
 public:
  const std::shared_ptr<Mesh>& GetMesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> m) {
    mesh_ = std::move(m);
    ShapeChanged();
  }
  // The mesh in use: its own, else the renderer's; null when there is neither.
  Mesh* EffectiveMesh() const;

 private:
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
