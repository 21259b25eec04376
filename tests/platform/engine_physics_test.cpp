// Collision queries: rays, sphere sweeps and overlaps against meshes, boxes and spheres, with
// layer masks, following transforms and active state.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/collider.h"
#include "platform/engine/layers.h"
#include "platform/engine/mesh_renderer.h"
#include "platform/engine/physics_world.h"
#include "platform/engine/world.h"

namespace {

using engine::Layers;
using engine::RaycastHit;
using engine::SceneObject;
using engine::Vector3;
using engine::World;

// The bit for this layer is 1 << 8 = 256, the literal mask used in the queries below.
constexpr int kPrintable = 8;

// Each test gets a fresh world holding one box whose faces lie at ±1 on every axis; the expected
// distances follow from that. The member order matters: physics is bound from world, so world must
// be declared first.
class EnginePhysics : public ::testing::Test {
 protected:
  void SetUp() override {
    // The names must be registered before GetMask and NameToLayer look them up in the tests.
    Layers::Register(9, "Complete");
    Layers::Register(10, "Avoid");
    Layers::Register(11, "3DPrint");
    // A 2×2×2 box mesh at the origin, on the printable layer, through its renderer's mesh.
    model = world.CreateObject("Model");
    model->SetLayer(kPrintable);
    // The collider is given no mesh of its own, so it takes its shape from this renderer.
    model->AddComponent<engine::MeshRenderer>()->mesh = engine::Mesh::Box({2, 2, 2});
    collider = model->AddComponent<engine::MeshCollider>();
  }
  World world;
  SceneObject* model = nullptr;
  engine::MeshCollider* collider = nullptr;
  engine::PhysicsWorld& physics = world.Physics();
};

TEST_F(EnginePhysics, SphereCastAcrossTheMeshReportsFirstContact) {
  RaycastHit hit;
  // From +X towards −X, as the row search casts.
  ASSERT_TRUE(
      physics.SphereCast({5, 0, 0}, 0.5f, {-1, 0, 0}, &hit, 10, Layers::MaskOf(kPrintable)));
  // The sphere's centre starts at x = 5 and the face is at x = 1. Contact comes when the centre is
  // at 1.5, after 5 - 1.5 = 3.5 units, while the reported point lies on the face itself.
  EXPECT_NEAR(hit.point.x, 1, 1e-3);
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3) << "the centre stops a radius before the surface";
  EXPECT_NEAR(hit.normal.x, 1, 1e-3);
  EXPECT_EQ(hit.object, model);
  EXPECT_EQ(hit.collider, collider);

  // The same cast from the other side finds the far face.
  ASSERT_TRUE(physics.SphereCast({-5, 0, 0}, 0.5f, {1, 0, 0}, &hit, 10, 256));
  EXPECT_NEAR(hit.point.x, -1, 1e-3);

  // Too short, passing beside, or masked out: no hit.
  EXPECT_FALSE(physics.SphereCast({5, 0, 0}, 0.5f, {-1, 0, 0}, &hit, 3, 256));
  // At height 2 with radius 0.5 the sphere's lowest point is 1.5, above the box's top at 1.
  EXPECT_FALSE(physics.SphereCast({5, 2, 0}, 0.5f, {-1, 0, 0}, &hit, 10, 256));
  EXPECT_FALSE(
      physics.SphereCast({5, 0, 0}, 0.5f, {-1, 0, 0}, &hit, 10, Layers::GetMask({"Avoid"})));
}

TEST_F(EnginePhysics, RaycastHitsMeshAndRespectsMasks) {
  struct Case {
    Vector3 origin, direction;
    std::uint32_t mask;
    bool hits;
    float distance;
  };
  // The ray starts at y = 10 and the top face is at y = 1, hence the distance of 9. ~256u selects
  // all layers but the box's. A zero direction is a miss, not an error.
  const Case cases[] = {
      {{0, 10, 0}, {0, -1, 0}, 256, true, 9},
      {{0, 10, 0}, {0, -2, 0}, 256, true, 9},  // direction need not be unit length
      {{0, 10, 0}, {0, -1, 0}, Layers::kAllMask, true, 9},
      {{0, 10, 0}, {0, -1, 0}, ~256u, false, 0},
      {{0, 10, 0}, {0, 1, 0}, 256, false, 0},
      {{0, 10, 0}, {0, 0, 0}, 256, false, 0},
      {{3, 10, 0}, {0, -1, 0}, 256, false, 0},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool got = physics.Raycast(c.origin, c.direction, &hit, 100, c.mask);
    EXPECT_EQ(got, c.hits) << c.origin.x << " mask " << c.mask;
    if (got) {
      EXPECT_NEAR(hit.distance, c.distance, 1e-3);
      EXPECT_NEAR(hit.normal.y, 1, 1e-3);
    }
  }
}

TEST_F(EnginePhysics, CollidersFollowTransformLayerActiveStateAndScale) {
  RaycastHit hit;
  // No Tick runs between a change and the next query, so the queries themselves must see the
  // current transform, layer and active state.
  model->GetTransform().SetPosition({0, 0, 10});
  EXPECT_FALSE(physics.Raycast({0, 10, 0}, {0, -1, 0}, &hit, 100, 256));
  ASSERT_TRUE(physics.Raycast({0, 10, 10}, {0, -1, 0}, &hit, 100, 256));

  model->GetTransform().SetLocalScale({1, 3, 1});
  ASSERT_TRUE(physics.Raycast({0, 10, 10}, {0, -1, 0}, &hit, 100, 256));
  // The top face at y = 1 is scaled by 3.
  EXPECT_NEAR(hit.point.y, 3, 1e-3);

  model->SetLayer(Layers::NameToLayer("Complete"));
  EXPECT_FALSE(physics.Raycast({0, 10, 10}, {0, -1, 0}, &hit, 100, 256));
  EXPECT_TRUE(physics.Raycast({0, 10, 10}, {0, -1, 0}, &hit, 100, Layers::GetMask({"Complete"})));
  model->SetLayer(kPrintable);

  model->SetActive(false);
  EXPECT_FALSE(physics.Raycast({0, 10, 10}, {0, -1, 0}, &hit, 100));
  model->SetActive(true);
  collider->SetEnabled(false);
  EXPECT_FALSE(physics.Raycast({0, 10, 10}, {0, -1, 0}, &hit, 100));
  collider->SetEnabled(true);
  EXPECT_TRUE(physics.Raycast({0, 10, 10}, {0, -1, 0}, &hit, 100));

  // A child follows its moving parent.
  SceneObject* bed = world.CreateObject("Bed");
  model->SetParent(bed);
  // The model keeps its offset of z = 10 from the bed, so it is now at (-20, 0, 10), where the ray
  // comes down.
  bed->GetTransform().SetPosition({-20, 0, 0});
  EXPECT_TRUE(physics.Raycast({-20, 10, 10}, {0, -1, 0}, &hit, 100));

  world.Destroy(model);
  // Destroy is followed by a frame before the checks, which then expect the collider to be gone
  // from the physics world as well.
  world.Tick(0.01);
  EXPECT_FALSE(physics.Raycast({-20, 10, 10}, {0, -1, 0}, &hit, 100));
  EXPECT_EQ(physics.ColliderCount(), 0u);
}

TEST_F(EnginePhysics, MeshEditsRebuildTheShape) {
  auto* renderer = model->GetComponent<engine::MeshRenderer>();
  renderer->mesh = engine::Mesh::Plane(10, 10, 4, 4);
  RaycastHit hit;
  // The point (4, 4) is outside the old box but on the 10 by 10 plane, so a hit proves that the
  // replaced mesh is in use.
  ASSERT_TRUE(physics.Raycast({4, 10, 4}, {0, -1, 0}, &hit, 100, 256));
  EXPECT_NEAR(hit.point.y, 0, 1e-4);
  for (auto& v : renderer->mesh->vertices) v.y = 2;
  // The vertices were edited in place and the mesh pointer is unchanged, so this call is what
  // announces the edit.
  renderer->mesh->MarkChanged();
  ASSERT_TRUE(physics.Raycast({4, 10, 4}, {0, -1, 0}, &hit, 100, 256));
  EXPECT_NEAR(hit.point.y, 2, 1e-4);
}

TEST_F(EnginePhysics, OverlapSphereAndPrimitiveColliders) {
  SceneObject* avoid = world.CreateObject("Obstacle");
  avoid->SetLayer(Layers::NameToLayer("Avoid"));
  avoid->GetTransform().SetPosition({0, 0, 5});
  auto* box = avoid->AddComponent<engine::BoxCollider>();
  box->SetSize({2, 2, 2});
  SceneObject* ball = world.CreateObject("Ball");
  ball->GetTransform().SetPosition({5, 0, 5});
  ball->AddComponent<engine::SphereCollider>()->SetRadius(1);

  // The obstacle spans z = 4 to 6 and the sphere reaches 3.5 + 0.6 = 4.1. The model ends at z = 1,
  // well short of the sphere's near side at 2.9.
  auto found = physics.OverlapSphere({0, 0, 3.5f}, 0.6f);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], box);
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 3.5f}, 0.6f, 256).empty());
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 3.2f}, 0.1f).empty());
  // The sphere spans x = 0.5 to 4.5 at this depth, which touches the obstacle ending at x = 1 and
  // the ball beginning at x = 4.
  auto both = physics.OverlapSphere({2.5f, 0, 5}, 2);
  EXPECT_EQ(both.size(), 2u);
  auto inModel = physics.OverlapSphere({0, 0, 0}, 1.2f, 256);
  EXPECT_EQ(inModel.size(), 1u) << "a sphere reaching the mesh's faces overlaps it";

  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({5, 10, 5}, {0, -1, 0}, &hit, 100));
  EXPECT_NEAR(hit.point.y, 1, 1e-3);
  box->SetCenter({0, 1, 0});
  ASSERT_TRUE(physics.Raycast({0, 10, 5}, {0, -1, 0}, &hit, 100, Layers::GetMask({"Avoid"})));
  // The centre offset raises the box by 1, so its top moves from 1 to 2.
  EXPECT_NEAR(hit.point.y, 2, 1e-3);
}

TEST_F(EnginePhysics, UnitUniformAndNonUniformScalesAgreeOnSphereSweeps) {
  // The same vase three times over: built at unit scale; built at double size under a uniform
  // half scale; built twice as wide under a non-uniform scale (which Bullet sweeps with its
  // general method, a reference for the closed-form one).
  auto vase = [](float kr, float ky) {
    std::vector<engine::Vector2> profile;
    for (int i = 0; i <= 12; ++i) {
      float y = static_cast<float>(i) * 0.5f;
      profile.push_back({(1.5f + 0.8f * std::sin(y * 1.3f)) * kr, y * ky});
    }
    return engine::Mesh::Lathe(profile, 24);
  };
  // The fixture's box shares layer 8 with the first vase and would otherwise be hit in its place.
  model->SetActive(false);
  struct Shape {
    int layer;
    float kr, ky;
    Vector3 scale;
  };
  const Shape shapes[] = {
      {8, 1, 1, {1, 1, 1}}, {9, 2, 2, {0.5f, 0.5f, 0.5f}}, {10, 2, 1, {0.5f, 1, 0.5f}}};
  for (const Shape& sh : shapes) {
    SceneObject* o = world.CreateObject("Vase");
    o->SetLayer(sh.layer);
    o->GetTransform().SetLocalScale(sh.scale);
    o->AddComponent<engine::MeshCollider>()->SetMesh(vase(sh.kr, sh.ky));
  }
  int hits = 0;
  for (int i = 0; i < 40; ++i) {
    // The origins climb from y = 0.1 to 5.95 while z drifts from -1.5 to 1.62, so the sweeps meet
    // the vase both head-on and near its edge.
    Vector3 origin{4, 0.1f + 0.15f * static_cast<float>(i), -1.5f + 0.08f * static_cast<float>(i)};
    RaycastHit h[3];
    bool got[3];
    for (int k = 0; k < 3; ++k)
      got[k] =
          physics.SphereCast(origin, 0.2f, {-1, 0, 0}, &h[k], 8, Layers::MaskOf(shapes[k].layer));
    for (int k = 1; k < 3; ++k) {
      // The shapes must agree on misses too; after a shared miss there is no contact to compare.
      ASSERT_EQ(got[0], got[k]) << i << " shape " << k;
      if (!got[0]) continue;
      EXPECT_NEAR(h[0].distance, h[k].distance, 2e-3) << i << " shape " << k;
      // Bullet's general sweep places its contact point less exactly than its distance.
      EXPECT_NEAR(Vector3::Distance(h[0].point, h[k].point), 0, 2e-2) << i << " shape " << k;
      EXPECT_NEAR(Vector3::Dot(h[0].normal, h[k].normal), 1, 1e-2) << i << " shape " << k;
    }
    hits += got[0] ? 1 : 0;
  }
  // Guards against an empty comparison: more than half of the 40 sweeps have to hit.
  EXPECT_GT(hits, 20);
}

TEST_F(EnginePhysics, SphereStartingInsideIsNotAHit) {
  RaycastHit hit;
  // The sphere reaches x = 0.7 and, at the end of its path, z = 0.4, so it never touches a face at
  // 1. The mesh counts as a surface, not as a solid volume.
  EXPECT_FALSE(physics.SphereCast({0.5f, 0, 0}, 0.2f, {0, 0, 1}, &hit, 0.2f, 256))
      << "inside the box, away from its faces";
}

}  // namespace
