#include "platform/engine/physics_world.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/engine/collider.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_object.h"

namespace engine {

// What Bullet holds for one collider. Owned by the collider; the physics world only points at
// it while the collider is registered.
struct ColliderBody {
  PhysicsWorld* world = nullptr;
  btCollisionObject object;
  std::unique_ptr<btCollisionShape> shape;
  // Triangle data, copied so that a mesh edited later does not pull memory from under Bullet.
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> triangles;
  std::unique_ptr<btBvhTriangleMeshShape> meshShape;
  std::uint64_t shapeVersion = 0;
  const Mesh* mesh = nullptr;
  std::uint64_t meshVersion = 0;
  Vector3 scale{0, 0, 0};
  bool inWorld = false;
};

namespace {
btVector3 Bt(Vector3 v) {
  return btVector3(v.x, v.y, v.z);
}
Vector3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
Vector3 Abs(Vector3 v) {
  return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

struct SkipStartOverlap : btCollisionWorld::ClosestConvexResultCallback {
  using ClosestConvexResultCallback::ClosestConvexResultCallback;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    // Shapes the sphere starts inside are not hits of the sweep.
    if (r.m_hitFraction <= btScalar(1e-6)) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
};

struct Overlaps : btCollisionWorld::ContactResultCallback {
  std::vector<Collider*> found;
  std::unordered_set<const btCollisionObject*> seen;
  const btCollisionObject* probe = nullptr;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    if (cp.getDistance() > btScalar(1e-4)) return 0;
    const btCollisionObject* other =
        a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
    if (seen.insert(other).second) found.push_back(static_cast<Collider*>(other->getUserPointer()));
    return 0;
  }
};
// Sweeps a sphere against the triangles Bullet's tree hands over, in closed form. Bullet's
// general convex sweep costs microseconds per triangle; this costs a few dozen nanoseconds.
// Triangles the sphere already touches at the start are skipped, as in the general path.
struct SphereSweep : btTriangleCallback {
  btVector3 p0, d;  // start and unit direction, mesh space
  btScalar length = 0, r = 0;
  btScalar bestT;  // distance along d of the first contact so far
  btVector3 point, normal;
  bool hit = false;

  SphereSweep(btVector3 from, btVector3 dir, btScalar len, btScalar radius)
      : p0(from), d(dir), length(len), r(radius), bestT(len) {}

  void Consider(btScalar t, const btVector3& contact) {
    if (t <= btScalar(1e-6) || t >= bestT) return;
    bestT = t;
    point = contact;
    normal = (p0 + d * t - contact) / r;
    hit = true;
  }

  void Vertex(const btVector3& v) {
    btVector3 m = p0 - v;
    btScalar b = m.dot(d), c = m.dot(m) - r * r;
    if (c <= 0 || b > 0) return;  // already touching, or moving away
    btScalar disc = b * b - c;
    if (disc < 0) return;
    Consider(-b - std::sqrt(disc), v);
  }

  void Edge(const btVector3& v0, const btVector3& v1) {
    btVector3 e = v1 - v0, m = p0 - v0;
    btScalar ee = e.dot(e), md = m.dot(e), nd = d.dot(e);
    btScalar a = ee - nd * nd;
    if (ee <= 0 || a <= btScalar(1e-12) * ee) return;  // parallel: the end points decide
    btScalar b = ee * m.dot(d) - nd * md;
    btScalar c = ee * (m.dot(m) - r * r) - md * md;
    if (c <= 0) return;  // starts within the edge's cylinder
    btScalar disc = b * b - a * c;
    if (disc < 0) return;
    btScalar t = (-b - std::sqrt(disc)) / a;
    btScalar s = (md + t * nd) / ee;
    if (s < 0 || s > 1) return;
    Consider(t, v0 + e * s);
  }

  void processTriangle(btVector3* tri, int, int) override {
    const btVector3 &a = tri[0], &b = tri[1], &c = tri[2];
    // Wholly behind the start or beyond the best contact so far: nothing to find here.
    btScalar ta = (a - p0).dot(d), tb = (b - p0).dot(d), tc = (c - p0).dot(d);
    if (std::min({ta, tb, tc}) > bestT + r || std::max({ta, tb, tc}) < -r) return;
    btVector3 n = (b - a).cross(c - a);
    if (n.length2() <= btScalar(1e-20)) return;
    n.normalize();
    btScalar dist = (p0 - a).dot(n);
    btScalar side = dist >= 0 ? 1 : -1;
    btScalar approach = -d.dot(n) * side;  // speed towards the plane
    if (std::abs(dist) > r && approach > 0) {
      btScalar t = (std::abs(dist) - r) / approach;
      btVector3 q = p0 + d * t - n * (side * r);  // where the sphere touches the plane
      // Inside the triangle: the face is touched first, nothing on its border can come earlier.
      if ((b - a).cross(q - a).dot(n) >= 0 && (c - b).cross(q - b).dot(n) >= 0 &&
          (a - c).cross(q - c).dot(n) >= 0) {
        Consider(t, q);
        return;
      }
    }
    Edge(a, b);
    Edge(b, c);
    Edge(c, a);
    Vertex(a);
    Vertex(b);
    Vertex(c);
  }
};

// The tree of a triangle mesh that the closed-form sweep can take, and its uniform scale: a
// plain mesh, or one under the same positive scale on every axis. Null otherwise.
btBvhTriangleMeshShape* SweepableMesh(const btCollisionShape* shape, btScalar* scale) {
  if (shape == nullptr) return nullptr;
  if (shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
    *scale = 1;
    return const_cast<btBvhTriangleMeshShape*>(static_cast<const btBvhTriangleMeshShape*>(shape));
  }
  if (shape->getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE) {
    auto* scaled = static_cast<const btScaledBvhTriangleMeshShape*>(shape);
    const btVector3& s = scaled->getLocalScaling();
    if (s.x() > 0 && s.x() == s.y() && s.x() == s.z()) {
      *scale = s.x();
      return const_cast<btBvhTriangleMeshShape*>(scaled->getChildShape());
    }
  }
  return nullptr;
}

// Leaves the meshes the closed-form sweep takes to it.
struct SweepSkippingMeshes : SkipStartOverlap {
  using SkipStartOverlap::SkipStartOverlap;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    btScalar scale;
    if (SweepableMesh(o->getCollisionShape(), &scale) != nullptr) return false;
    return SkipStartOverlap::needsCollision(proxy);
  }
};
}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  std::vector<Collider*> colliders;
  std::uint64_t syncedEpoch = ~0ull;

  // Builds the Bullet shape of [c] for [scale]; false when it has none (an empty mesh).
  bool BuildShape(Collider& c, ColliderBody& b, Vector3 scale) {
    b.shape.reset();
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
      b.shape = std::make_unique<btBoxShape>(Bt(Abs(Vector3::Scale(box->Size(), scale)) * 0.5f));
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
      Vector3 s = Abs(scale);
      b.shape = std::make_unique<btSphereShape>(sphere->Radius() * std::max({s.x, s.y, s.z}));
    } else if (auto* mc = dynamic_cast<MeshCollider*>(&c)) {
      const Mesh* mesh = mc->EffectiveMesh();
      if (mesh == nullptr || mesh->TriangleCount() == 0) return false;
      if (b.mesh != mesh || b.meshVersion != mesh->Version() || !b.meshShape) {
        b.vertices.clear();
        for (const Vector3& v : mesh->vertices)
          b.vertices.insert(b.vertices.end(), {v.x, v.y, v.z});
        b.indices.assign(mesh->indices.begin(), mesh->indices.end() - mesh->indices.size() % 3);
        b.triangles = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(b.indices.size() / 3), b.indices.data(), 3 * sizeof(int),
            static_cast<int>(mesh->vertices.size()), b.vertices.data(), 3 * sizeof(btScalar));
        b.meshShape = std::make_unique<btBvhTriangleMeshShape>(b.triangles.get(), true);
        b.mesh = mesh;
        b.meshVersion = mesh->Version();
      }
      // Bullet's sweep and ray tests walk the tree only for a plain mesh shape; a scaled one
      // takes its slow path, so the common unit scale gets the plain shape.
      if (scale == Vector3::One())
        b.shape.reset();
      else
        b.shape = std::make_unique<btScaledBvhTriangleMeshShape>(b.meshShape.get(), Bt(scale));
    } else {
      return false;
    }
    return true;
  }

  void SyncOne(Collider& c) {
    ColliderBody& b = *c.body_;
    const Transform& t = c.Owner().GetTransform();
    Vector3 scale = t.LossyScale();
    Vector3 center;
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) center = box->Center();
    if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) center = sphere->Center();
    const Mesh* mesh = nullptr;
    if (auto* mc = dynamic_cast<MeshCollider*>(&c)) mesh = mc->EffectiveMesh();
    bool rebuild = b.shapeVersion != c.ShapeVersion() || !(b.scale == scale) ||
                   b.object.getCollisionShape() == nullptr ||
                   (mesh != nullptr && (mesh != b.mesh || mesh->Version() != b.meshVersion)) ||
                   (mesh == nullptr && b.mesh != nullptr);
    if (rebuild) {
      if (b.inWorld) world.removeCollisionObject(&b.object);
      b.inWorld = false;
      b.shapeVersion = c.ShapeVersion();
      b.scale = scale;
      if (mesh == nullptr) b.mesh = nullptr;
      if (!BuildShape(c, b, scale)) {
        b.object.setCollisionShape(nullptr);
        return;
      }
      b.object.setCollisionShape(b.shape ? b.shape.get() : b.meshShape.get());
    }
    btTransform xf;
    xf.setOrigin(Bt(t.TransformPoint(center)));
    Quaternion q = t.Rotation();
    xf.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
    b.object.setWorldTransform(xf);
    int group = static_cast<int>(Layers::MaskOf(c.Owner().Layer()));
    if (!b.inWorld) {
      world.addCollisionObject(&b.object, group, -1);
      b.inWorld = true;
    } else {
      b.object.getBroadphaseHandle()->m_collisionFilterGroup = group;
      world.updateSingleAabb(&b.object);
    }
  }
};

Collider::Collider() = default;
// A copy starts outside any physics world; it registers when it is enabled.
Collider::Collider(const Collider& other) : Component(other) {}

// Defined here, where the body is a complete type. A collider freed while registered leaves.
Collider::~Collider() {
  if (body_ && body_->world) body_->world->Remove(*this);
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
  for (Collider* c : impl_->colliders) {
    if (c->body_ && c->body_->inWorld) impl_->world.removeCollisionObject(&c->body_->object);
    if (c->body_) {
      c->body_->inWorld = false;
      c->body_->world = nullptr;
    }
  }
}

void PhysicsWorld::Add(Collider& c) {
  if (!c.body_) {
    c.body_ = std::make_unique<ColliderBody>();
    c.body_->object.setUserPointer(&c);
  }
  if (c.body_->world == this) return;
  c.body_->world = this;
  impl_->colliders.push_back(&c);
  impl_->syncedEpoch = ~0ull;
}

void PhysicsWorld::Remove(Collider& c) {
  if (!c.body_ || c.body_->world != this) return;
  if (c.body_->inWorld) impl_->world.removeCollisionObject(&c.body_->object);
  c.body_->inWorld = false;
  c.body_->world = nullptr;
  std::erase(impl_->colliders, &c);
}

std::size_t PhysicsWorld::ColliderCount() const {
  return impl_->colliders.size();
}

void PhysicsWorld::Sync() {
  if (impl_->syncedEpoch == Transform::Epoch()) {
    // Nothing moved, but a renderer may have been given another mesh, or its mesh edited.
    for (Collider* c : impl_->colliders)
      if (auto* mc = dynamic_cast<MeshCollider*>(c)) {
        const Mesh* m = mc->EffectiveMesh();
        if (m != c->body_->mesh || (m && m->Version() != c->body_->meshVersion)) impl_->SyncOne(*c);
      }
    return;
  }
  for (Collider* c : impl_->colliders) impl_->SyncOne(*c);
  impl_->syncedEpoch = Transform::Epoch();
}

namespace {
void Fill(RaycastHit* hit, const btCollisionObject* o, const btVector3& point, btVector3 normal,
          float distance, Vector3 direction) {
  if (hit == nullptr) return;
  if (normal.length2() > 0) normal.normalize();
  Vector3 n = FromBt(normal);
  if (Vector3::Dot(n, direction) > 0) n = -n;  // face the caster, whichever side was hit
  hit->point = FromBt(point);
  hit->normal = n;
  hit->distance = distance;
  hit->collider = static_cast<Collider*>(o->getUserPointer());
  hit->object = hit->collider ? hit->collider->OwnerPtr() : nullptr;
}
}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance,
                           std::uint32_t layerMask) {
  Vector3 dir = direction.Normalized();
  if (dir == Vector3{} || !(maxDistance > 0) || layerMask == 0) return false;
  Sync();
  btVector3 from = Bt(origin), to = Bt(origin + dir * maxDistance);
  btCollisionWorld::ClosestRayResultCallback cb(from, to);
  cb.m_collisionFilterGroup = -1;
  cb.m_collisionFilterMask = static_cast<int>(layerMask);
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  Fill(hit, cb.m_collisionObject, cb.m_hitPointWorld, cb.m_hitNormalWorld,
       cb.m_closestHitFraction * maxDistance, dir);
  return true;
}

bool PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit* hit,
                              float maxDistance, std::uint32_t layerMask) {
  Vector3 dir = direction.Normalized();
  if (dir == Vector3{} || !(maxDistance > 0) || !(radius > 0) || layerMask == 0) return false;
  Sync();
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), Bt(origin));
  btTransform to(btQuaternion::getIdentity(), Bt(origin + dir * maxDistance));
  SweepSkippingMeshes cb(from.getOrigin(), to.getOrigin());
  cb.m_collisionFilterGroup = -1;
  cb.m_collisionFilterMask = static_cast<int>(layerMask);
  impl_->world.convexSweepTest(&sphere, from, to, cb);
  float bestDistance = cb.hasHit() ? cb.m_closestHitFraction * maxDistance : maxDistance;
  const btCollisionObject* bestObject = cb.hasHit() ? cb.m_hitCollisionObject : nullptr;
  btVector3 bestPoint = cb.m_hitPointWorld, bestNormal = cb.m_hitNormalWorld;

  // Meshes: candidates from the mesh's tree, then the closed-form sweep.
  btVector3 sweepMin = from.getOrigin(), sweepMax = from.getOrigin();
  sweepMin.setMin(to.getOrigin());
  sweepMax.setMax(to.getOrigin());
  btVector3 pad(radius, radius, radius);
  for (Collider* c : impl_->colliders) {
    ColliderBody& b = *c->body_;
    btScalar k = 1;
    btBvhTriangleMeshShape* tree =
        b.inWorld ? SweepableMesh(b.object.getCollisionShape(), &k) : nullptr;
    if (tree == nullptr) continue;
    if ((Layers::MaskOf(c->Owner().Layer()) & layerMask) == 0) continue;
    const btBroadphaseProxy* proxy = b.object.getBroadphaseHandle();
    if (!TestAabbAgainstAabb2(sweepMin - pad, sweepMax + pad, proxy->m_aabbMin, proxy->m_aabbMax))
      continue;
    // Into the mesh's own units: undo the placement, then the uniform scale.
    const btTransform& xf = b.object.getWorldTransform();
    btTransform inv = xf.inverse();
    btVector3 localFrom = (inv * from.getOrigin()) / k;
    btVector3 localDir = inv.getBasis() * Bt(dir);
    btScalar localLength = bestDistance / k, localRadius = radius / k;
    btVector3 localPad(localRadius, localRadius, localRadius);
    SphereSweep sweep(localFrom, localDir, localLength, localRadius);
    tree->performConvexcast(&sweep, localFrom, localFrom + localDir * localLength, -localPad,
                            localPad);
    if (!sweep.hit) continue;
    bestDistance = sweep.bestT * k;
    bestObject = &b.object;
    bestPoint = xf * (sweep.point * k);
    bestNormal = xf.getBasis() * sweep.normal;
  }
  if (bestObject == nullptr) return false;
  Fill(hit, bestObject, bestPoint, bestNormal, bestDistance, dir);
  return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius,
                                                   std::uint32_t layerMask) {
  if (!(radius > 0) || layerMask == 0) return {};
  Sync();
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
  Overlaps cb;
  cb.probe = &probe;
  cb.m_collisionFilterGroup = -1;
  cb.m_collisionFilterMask = static_cast<int>(layerMask);
  impl_->world.contactTest(&probe, cb);
  return cb.found;
}

}  // namespace engine
