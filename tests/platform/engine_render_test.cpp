// Render model: camera projections, procedural meshes, materials, particles, animator values.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/animator.h"
#include "platform/engine/camera.h"
#include "platform/engine/input.h"
#include "platform/engine/light.h"
#include "platform/engine/material.h"
#include "platform/engine/mesh.h"
#include "platform/engine/mesh_renderer.h"
#include "platform/engine/particle_emitter.h"
#include "platform/engine/world.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using engine::World;

TEST(EngineCamera, WorldToScreenAndBackThroughTheSamePixel) {
  World world;
  world.GetScreen().SetSize(1080, 1920);
  engine::SceneObject* o = world.CreateObject("Cam");
  // MainCamera is expected to find the camera on the object with this tag.
  o->SetTag("MainCamera");
  o->GetTransform().SetPosition({0, 5, -10});
  o->GetTransform().SetEulerAngles({20, 0, 0});
  auto* cam = o->AddComponent<engine::Camera>();
  cam->fieldOfView = 50;
  EXPECT_EQ(world.MainCamera(), cam);

  // A point straight ahead is at the screen centre, at its distance.
  Vector3 ahead = o->GetTransform().Position() + o->GetTransform().Forward() * 7;
  // Half of 1080 by 1920 is (540, 960). The z value carries the distance from the camera in world
  // units, not a depth between 0 and 1.
  Vector3 s = cam->WorldToScreenPoint(ahead);
  EXPECT_NEAR(s.x, 540, 1e-2);
  EXPECT_NEAR(s.y, 960, 1e-2);
  EXPECT_NEAR(s.z, 7, 1e-3);

  // Right of the camera shows right of centre, up shows above.
  EXPECT_GT(cam->WorldToScreenPoint(ahead + o->GetTransform().Right()).x, 540);
  EXPECT_GT(cam->WorldToScreenPoint(ahead + o->GetTransform().Up()).y, 960);

  // The top edge of the view is half the field of view above the axis.
  float half = std::tan(50.0f / 2 * 3.14159265f / 180) * 7;
  EXPECT_NEAR(cam->WorldToScreenPoint(ahead + o->GetTransform().Up() * half).y, 1920, 0.5f);

  for (Vector3 p : {Vector3{1, 2, 3}, Vector3{-4, 0, 8}, Vector3{0, -1, 20}}) {
    Vector3 sp = cam->WorldToScreenPoint(p);
    engine::Ray ray = cam->ScreenPointToRay({sp.x, sp.y});
    // The dot product of two unit vectors is 1 when they point the same way, so the ray through
    // the projected pixel must lead back to the point.
    Vector3 toP = (p - ray.origin).Normalized();
    EXPECT_NEAR(Vector3::Dot(toP, ray.direction), 1, 1e-5);
  }
}

TEST(EngineMesh, BuildersMakeClosedCountedGeometry) {
  struct Case {
    const char* what;
    std::shared_ptr<engine::Mesh> mesh;
    std::size_t triangles;
    Vector3 size;
  };
  // The counts follow from the parts: a box has 6 faces of 2 triangles, and the plane has 5 * 2
  // cells of 2. The cylinder has 16 wall quads of 2 triangles plus 16 triangles in each of its two
  // caps. Its radius of 1 gives a width of 2.
  const Case cases[] = {
      {"box", engine::Mesh::Box({2, 4, 6}), 12, {2, 4, 6}},
      {"plane", engine::Mesh::Plane(10, 4, 5, 2), 20, {10, 0, 4}},
      {"cylinder", engine::Mesh::Cylinder(1, 3, 16), 16 * 2 + 16 * 2, {2, 3, 2}},
      {"cone (lathe to the axis)", engine::Mesh::Lathe({{1, 0}, {0, 2}}, 8), 8 + 8, {2, 2, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.mesh->TriangleCount(), c.triangles) << c.what;
    EXPECT_EQ(c.mesh->normals.size(), c.mesh->vertices.size()) << c.what;
    engine::Bounds b = c.mesh->GetBounds();
    EXPECT_NEAR(b.Size().x, c.size.x, 1e-3) << c.what;
    EXPECT_NEAR(b.Size().y, c.size.y, 1e-3) << c.what;
    EXPECT_NEAR(b.Size().z, c.size.z, 1e-3) << c.what;
    for (const Vector3& n : c.mesh->normals) EXPECT_NEAR(n.Magnitude(), 1, 1e-3) << c.what;
  }
  // Box faces point outwards: each face normal agrees with its centre's direction.
  auto box = engine::Mesh::Box({2, 2, 2});
  // The normal is computed from the index order, not read from the stored normals, so this checks
  // the winding. a + b + c is three times the triangle's centre, which works as an outward
  // direction because the box is centred on the origin.
  for (std::size_t i = 0; i < box->indices.size(); i += 3) {
    Vector3 a = box->vertices[box->indices[i]], b = box->vertices[box->indices[i + 1]],
            c = box->vertices[box->indices[i + 2]];
    Vector3 n = Vector3::Cross(b - a, c - a);
    EXPECT_GT(Vector3::Dot(n, a + b + c), 0) << "triangle " << i / 3;
  }
}

TEST(EngineMesh, AppendKeepsVertexColoursAndFillsTheMissingWithWhite) {
  // Red has green 0 and white has green 1, so the checks below tell them apart by g.
  const engine::Color red(1, 0, 0, 1);
  struct Case {
    const char* what;
    bool firstColoured, secondColoured;
  };
  const Case cases[] = {
      {"neither coloured: no colour list", false, false},
      {"only the appended part", false, true},
      {"only the first part", true, false},
      {"both", true, true},
  };
  for (const Case& c : cases) {
    auto first = engine::Mesh::Box({1, 1, 1});
    auto second = engine::Mesh::Box({1, 1, 1});
    if (c.firstColoured) first->colors.assign(first->vertices.size(), red);
    if (c.secondColoured) second->colors.assign(second->vertices.size(), red);
    // Taken before Append, because this old vertex count is the index where the second part
    // begins.
    const std::size_t split = first->vertices.size();
    first->Append(*second);
    // With no colours on either side the list must stay empty instead of being filled with white.
    if (!c.firstColoured && !c.secondColoured) {
      EXPECT_TRUE(first->colors.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(first->colors.size(), first->vertices.size()) << c.what;
    EXPECT_EQ(first->colors.front().g, c.firstColoured ? 0 : 1) << c.what;
    EXPECT_EQ(first->colors[split].g, c.secondColoured ? 0 : 1) << c.what;
    // Red is 1 in both colours, so this checks that the last entry was filled in, whichever colour
    // it got.
    EXPECT_EQ(first->colors.back().r, 1) << c.what;
  }
}

TEST(EngineMaterial, CopiesAreIndependentAndRenderersShareSlots) {
  World world;
  auto shared = std::make_shared<engine::Material>("Print");
  shared->SetFloat("_Metalness", 0.3f);
  shared->SetMainColor({1, 0, 0, 1});
  // The copy takes over the values set so far; later writes to it must not reach the original.
  auto copy = shared->Copy();
  copy->SetFloat("_Metalness", 0.9f);
  EXPECT_EQ(shared->GetFloat("_Metalness"), 0.3f);
  EXPECT_EQ(copy->MainColor(), (engine::Color{1, 0, 0, 1}));
  EXPECT_NE(copy->Id(), shared->Id());
  // Reading a value that was never set gives 0 instead of failing.
  EXPECT_EQ(shared->GetFloat("_Missing"), 0);

  auto* r1 = world.CreateObject("A")->AddComponent<engine::MeshRenderer>();
  auto* r2 = world.CreateObject("B")->AddComponent<engine::MeshRenderer>();
  r1->SetMaterial(shared);
  r2->SetMaterial(shared);
  // GetMaterial hands out the shared object, not a private copy per renderer, so a write through
  // one renderer shows on the other. Code that wants its own look has to call Copy first.
  r1->GetMaterial()->SetFloat("_FadeColor", 1);
  EXPECT_EQ(r2->GetMaterial()->GetFloat("_FadeColor"), 1);

  auto& globals = world.GlobalRenderValues();
  globals.SetGlobalFloat("_Level", 2.5f);
  globals.SetGlobalVector("_MainLightDir", {0, 1, 0, 0});
  EXPECT_EQ(globals.GetGlobalFloat("_Level"), 2.5f);
  EXPECT_EQ(globals.GetGlobalVector("_MainLightDir"), (engine::Vector4{0, 1, 0, 0}));
  EXPECT_EQ(globals.GetGlobalFloat("PrintStride"), 0);
}

TEST(EngineParticles, EmitAtTheirRateAndDie) {
  World world;
  engine::SceneObject* o = world.CreateObject("Tip");
  o->GetTransform().SetPosition({0, 2, 0});
  auto* e = o->AddComponent<engine::ParticleEmitter>();
  // Ten ticks of 0.01 s at 30 per second make 0.1 * 30 = 3 particles. A single tick is due only
  // 0.3 of a particle, so the emitter must carry the fraction from frame to frame.
  e->rateOverTime = 30;
  e->startLifetime = 0.5f;
  e->startColor = {1, 0.5f, 0, 1};
  for (int i = 0; i < 10; ++i) world.Tick(0.01);  // 0.1 s: three particles
  EXPECT_EQ(e->Particles().size(), 3u);
  EXPECT_EQ(e->Particles()[0].color.r, 1);
  // The object is not rotated, so its forward direction is +Z.
  for (const auto& p : e->Particles()) EXPECT_GT(p.velocity.z, 0) << "emitted along forward";
  e->rateOverTime = 0;
  // 0.6 s is longer than the 0.5 s lifetime, so even the youngest particle has died, and the zero
  // rate adds no new ones.
  for (int i = 0; i < 60; ++i) world.Tick(0.01);
  EXPECT_TRUE(e->Particles().empty());
  // A burst ignores the rate, which is still 0, and shows at once without a Tick.
  e->Emit(5);
  EXPECT_EQ(e->Particles().size(), 5u);

  // Same seed, same run.
  World other;
  // Neither emitter is given a seed, and both live in one world. Equal velocities therefore show
  // that they do not draw from a common sequence, where the second emitter would get different
  // numbers.
  auto* e2 = other.CreateObject("Tip")->AddComponent<engine::ParticleEmitter>();
  auto* e3 = other.CreateObject("Tip2")->AddComponent<engine::ParticleEmitter>();
  other.Tick(0.5);
  ASSERT_EQ(e2->Particles().size(), e3->Particles().size());
  EXPECT_EQ(e2->Particles().back().velocity, e3->Particles().back().velocity);
}

TEST(EngineAnimator, KeepsParameters) {
  World world;
  auto* a = world.CreateObject("Area")->AddComponent<engine::Animator>();
  a->SetInteger("level", 3);
  a->SetTrigger("Tap");
  EXPECT_EQ(a->GetInteger("level"), 3);
  EXPECT_EQ(a->GetInteger("other"), 0);
  // A trigger stays set until it is reset; reading it does not clear it.
  EXPECT_TRUE(a->IsTriggerSet("Tap"));
  a->ResetTrigger("Tap");
  EXPECT_FALSE(a->IsTriggerSet("Tap"));

  auto* light = world.CreateObject("Sun")->AddComponent<engine::Light>();
  light->GetTransform().SetEulerAngles({90, 0, 0});
  EXPECT_NEAR(light->Direction().y, -1, 1e-5) << "pitched 90° down, a light shines downwards";
}

TEST(EngineInput, BackKeyAndTouchesLastOneFrame) {
  World world;
  auto& input = world.GetInput();
  input.FeedBack();
  // Fed input is held back until Tick, so code running within one frame sees a steady state.
  EXPECT_FALSE(input.BackPressed()) << "fed input shows from the next frame";
  world.Tick(0.016);
  EXPECT_TRUE(input.BackPressed());
  world.Tick(0.016);
  EXPECT_FALSE(input.BackPressed());

  input.FeedPointerDown({10, 20});
  // Press and move are fed before the same Tick. The position is the latest one, and the press
  // must not be lost to the move.
  input.FeedPointerMove({30, 40});
  world.Tick(0.016);
  EXPECT_EQ(input.PointerPosition(), (Vector2{30, 40}));
  EXPECT_TRUE(input.PointerDown());
  world.Tick(0.016);
  // PointerDown marks just the frame of the press, while PointerHeld goes on because no release
  // was fed.
  EXPECT_FALSE(input.PointerDown());
  EXPECT_TRUE(input.PointerHeld());
  input.FeedTouchCount(2);
  world.Tick(0.016);
  EXPECT_EQ(input.TouchCount(), 2);
}

}  // namespace
