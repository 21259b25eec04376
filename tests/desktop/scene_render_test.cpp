// The 3D scene as drawn: meshes where the camera projects them, lit from the light's side,
// their material colours, transparent surfaces blended over what is behind them, particles.
#include "desktop_fixture.h"

#include "platform/engine/camera.h"
#include "platform/engine/light.h"
#include "platform/engine/material.h"
#include "platform/engine/mesh.h"
#include "platform/engine/mesh_renderer.h"
#include "platform/engine/particle_emitter.h"

namespace {

using engine::Color;
using engine::Vector3;

}  // namespace

class SceneRenderTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped()) return;
    canvas->SetActive(false);
    engine::SceneObject* cam = world->CreateObject("Camera");
    cam->GetTransform().SetPosition({0, 0, -6});
    camera = cam->AddComponent<engine::Camera>();
    camera->backgroundColor = Color(0.1f, 0.1f, 0.1f);
    engine::SceneObject* sun = world->CreateObject("Sun");
    // Shining along +Z and down: the faces turned to the camera and up are lit.
    sun->GetTransform().SetRotation(engine::Quaternion::Euler(30, 0, 0));
    sun->AddComponent<engine::Light>();
  }
  engine::MeshRenderer* Cube(std::string name, Vector3 at, float size, Color color) {
    engine::SceneObject* o = world->CreateObject(std::move(name));
    o->GetTransform().SetPosition(at);
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->mesh = engine::Mesh::Box({size, size, size});
    auto m = std::make_shared<engine::Material>("Standard");
    m->SetMainColor(color);
    r->SetMaterial(m);
    return r;
  }
  Rgba Seen(Vector3 world_) const {
    Vector3 p = camera->WorldToScreenPoint(world_);
    return last.At(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  Shot Take3d() {
    last = Take();
    if (const char* keep = std::getenv("PI_KEEP_SHOTS"))
      last.Save(std::string(keep) + "/" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    return last;
  }

  engine::Camera* camera = nullptr;
  Shot last;
};

TEST_F(SceneRenderTest, AMeshShowsItsMaterialWhereTheCameraProjectsIt) {
  Cube("Red", {-1.5f, 0, 0}, 1, Color(0.9f, 0.15f, 0.1f));
  Cube("Blue", {1.5f, 0, 0}, 1, Color(0.1f, 0.3f, 0.9f));
  Take3d();
  const Rgba red = Seen({-1.5f, 0, -0.5f}), blue = Seen({1.5f, 0, -0.5f});
  EXPECT_GT(red.r, red.g + 60);
  EXPECT_GT(red.r, red.b + 60);
  EXPECT_GT(blue.b, blue.r + 60);
  // Between the two cubes the camera's background shows.
  const Rgba between = Seen({0, 0, 0});
  EXPECT_NEAR(between.r, 26, 3);
  EXPECT_NEAR(between.b, 26, 3);
  EXPECT_EQ(lastStats.sceneDrawCalls, 2);
}

TEST_F(SceneRenderTest, TheLitSideIsBrighterThanTheSideAwayFromTheLight) {
  auto* cube = Cube("Grey", {0, 0, 0}, 2, Color(0.7f, 0.7f, 0.7f));
  cube->GetTransform().SetRotation(engine::Quaternion::Euler(0, 45, 0));
  // Light from the left: the face turned left is bright, the one turned right dark.
  world->Find("Sun")->GetTransform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
  Take3d();
  const Rgba left = Seen({-0.5f, 0, -0.8f}), right = Seen({0.5f, 0, -0.8f});
  EXPECT_GT(left.r, right.r + 40);
}

TEST_F(SceneRenderTest, ATransparentSurfaceBlendsOverWhatIsBehindIt) {
  Cube("Back", {0, 0, 2}, 2, Color(0.9f, 0.9f, 0.1f));
  Cube("Glass", {0, 0, 0}, 1, Color(0.1f, 0.2f, 0.9f, 0.5f));
  Take3d();
  const Rgba through = Seen({0, 0, -0.5f});
  // Neither the yellow behind nor the blue alone: both show.
  EXPECT_GT(through.r, 60);
  EXPECT_GT(through.b, 60);
  const Rgba yellow = Seen({0.8f, 0.8f, 1});
  EXPECT_GT(yellow.r, yellow.b + 80);
}

TEST_F(SceneRenderTest, TheGamesShadersCutThePrintHideTheCutVolumesAndFadeTheStreaks) {
  // A model being printed shows up to the print level only; its cutting volume never shows;
  // speed streaks past their hiding threshold draw nothing.
  auto* model = Cube("Model", {-1.5f, 0, 0}, 2, Color(0.9f, 0.2f, 0.1f));
  model->GetMaterial()->shader = "Print";
  model->Owner().SetLayer(8);
  world->GlobalRenderValues().SetGlobalFloat("_Level", -0.2f);
  world->GlobalRenderValues().SetGlobalFloat("PrintHeight", 0.1f);
  auto* cut = Cube("Cut", {1.5f, 0, 0}, 1, Color(0.1f, 0.3f, 0.9f));
  cut->GetMaterial()->shader = "PrintCut";
  auto* streaks = Cube("Streaks", {0, 0, -2}, 3, Color::White());
  streaks->GetMaterial()->shader = "SpeedStreaks";
  streaks->GetMaterial()->SetFloat("_Fade", 1.5f);
  Take3d();
  const Rgba below = Seen({-1.5f, -0.6f, -1}), above = Seen({-1.5f, 0.6f, -1});
  EXPECT_GT(below.r, below.b + 60);
  EXPECT_NEAR(above.r, 26, 3);
  EXPECT_NEAR(Seen({1.5f, 0, -0.5f}).b, 26, 3);
  // Once the layer is finished (another collision layer) it is drawn whole.
  model->Owner().SetLayer(9);
  Take3d();
  EXPECT_GT(Seen({-1.5f, 0.6f, -1}).r, 100);
}

TEST_F(SceneRenderTest, ParticlesAreDrawnWhereTheyAre) {
  engine::SceneObject* o = world->CreateObject("Sparks");
  auto* sparks = o->AddComponent<engine::ParticleEmitter>();
  sparks->startSpeed = 0;
  sparks->startSize = 0.6f;
  sparks->startColor = Color(1, 0.9f, 0.3f);
  sparks->emitting = false;
  sparks->Emit(5);
  Take3d();
  const Rgba centre = Seen({0, 0, 0});
  EXPECT_GT(centre.r, 150);
  EXPECT_GT(lastStats.particles, 0);
  const Rgba away = Seen({2, 2, 0});
  EXPECT_LT(away.r, 40);
}
