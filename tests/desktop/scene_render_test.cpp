// The 3D scene as drawn: meshes where the camera projects them, lit from the light's side,
// their material and vertex colours, transparent surfaces blended over what is behind them,
// the partly printed model and its cut faces, particles.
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

// A unit quad in the XY plane facing -Z (the fixture's camera), centred at [at], with one
// colour per corner (left bottom, right bottom, right top, left top) when [corners] is given.
std::shared_ptr<engine::Mesh> Quad(Vector3 at, const std::vector<Color>& corners) {
  auto m = std::make_shared<engine::Mesh>("Quad");
  m->vertices = {at + Vector3(-0.5f, -0.5f, 0), at + Vector3(0.5f, -0.5f, 0),
                 at + Vector3(0.5f, 0.5f, 0), at + Vector3(-0.5f, 0.5f, 0)};
  m->normals.assign(4, Vector3(0, 0, -1));
  m->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  m->indices = {0, 2, 1, 0, 3, 2};
  m->colors = corners;
  return m;
}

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

TEST_F(SceneRenderTest, VertexColoursMultiplyTheMaterialColour) {
  struct Strong {
    bool r, g, b;
  };
  const Color red(0.9f, 0.1f, 0.1f), blue(0.1f, 0.2f, 0.9f), white = Color::White();
  struct Case {
    const char* what;
    Color material;
    std::vector<Color> corners;
    // Which channels come out strong near the quad's left and right edges.
    Strong left, right;
  };
  const Case cases[] = {
      {"red vertices on a white material", white, {red, red, red, red}, {1, 0, 0}, {1, 0, 0}},
      {"magenta vertices on a yellow material keep the red they share",
       Color(1, 1, 0.1f),
       {Color(1, 0.1f, 1), Color(1, 0.1f, 1), Color(1, 0.1f, 1), Color(1, 0.1f, 1)},
       {1, 0, 0},
       {1, 0, 0}},
      {"no vertex colours: the material alone", Color(0.1f, 0.8f, 0.2f), {}, {0, 1, 0}, {0, 1, 0}},
      {"each corner its own: red at the left, blue at the right",
       white,
       {red, blue, blue, red},
       {1, 0, 0},
       {0, 0, 1}},
  };
  // Two by two, in the middle of the portrait view.
  auto centre = [](int i) { return Vector3(i % 2 ? 0.7f : -0.7f, i / 2 ? -0.7f : 0.7f, 0); };
  int i = 0;
  for (const Case& c : cases) {
    engine::SceneObject* o = world->CreateObject(c.what);
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->mesh = Quad(centre(i++), c.corners);
    auto m = std::make_shared<engine::Material>("Standard");
    m->SetMainColor(c.material);
    r->SetMaterial(m);
  }
  Take3d();
  i = 0;
  for (const Case& c : cases) {
    const Vector3 at = centre(i++);
    for (auto [dx, strong] : {std::pair{-0.4f, c.left}, std::pair{0.4f, c.right}}) {
      const Rgba seen = Seen(at + Vector3(dx, 0, 0));
      const int channels[3] = {seen.r, seen.g, seen.b}, want[3] = {strong.r, strong.g, strong.b};
      for (int k = 0; k < 3; ++k)
        if (want[k])
          EXPECT_GT(channels[k], 120) << c.what << " at " << dx << " channel " << k;
        else
          EXPECT_LT(channels[k], 90) << c.what << " at " << dx << " channel " << k;
    }
  }
}

// A slab on the bed being printed: the rows beyond _ZComplete are done, the row below it is
// drawn up to the head at _XProgress, nothing before it is printed yet.
class PrintShaderTest : public SceneRenderTest {
 protected:
  void SetUp() override {
    SceneRenderTest::SetUp();
    if (IsSkipped()) return;
    camera->GetTransform().SetPosition({0, 5, -6});
    camera->GetTransform().SetRotation(engine::Quaternion::Euler(39.8f, 0, 0));
    engine::MeshRenderer* r = Cube("Slab", {0, 0, 0}, 1, kLayer);
    r->mesh = engine::Mesh::Box({4, 0.4f, 4});
    slab = &*r->GetMaterial();
    slab->shader = "Print";
    r->Owner().SetLayer(8);
    // The cut material lives on the cut volumes, which are not drawn themselves.
    auto* cutBox = Cube("CutBoxLevel", {0, 3, 0}, 0.5f, kCut);
    cutBox->GetMaterial()->shader = "PrintCut";
    Set("_Level", -1);
    Set("PrintHeight", 2);  // the slice holds the whole slab
    Set("PrintStride", 1);
    Set("_ZComplete", 0);
    Set("_XProgress", 0.5f);
  }
  void Set(const char* name, float value) {
    world->GlobalRenderValues().SetGlobalFloat(name, value);
  }
  static bool Background(Rgba c) { return std::abs(c.r - 26) <= 3 && std::abs(c.b - 26) <= 3; }
  static bool Layer(Rgba c) { return c.r > c.b + 60 && c.r > c.g + 40; }
  static bool CutFace(Rgba c) { return c.b > c.r + 40; }

  static constexpr Color kLayer{0.85f, 0.15f, 0.1f, 1}, kCut{0.1f, 0.3f, 0.9f, 1};
  engine::Material* slab = nullptr;
};

TEST_F(PrintShaderTest, AHalfDrawnRowShowsItsPrintedPartOnly) {
  Take3d();
  EXPECT_TRUE(Layer(Seen({0, 0.2f, 1}))) << "a finished row";
  EXPECT_TRUE(Layer(Seen({1.5f, 0.2f, -0.5f}))) << "the row, behind the head";
  EXPECT_TRUE(Background(Seen({-1.5f, 0.2f, -0.5f}))) << "the row, ahead of the head";
  EXPECT_TRUE(Background(Seen({0, 0.2f, -1.6f}))) << "a row not started";
  // Where the row is not drawn yet, the finished rows end in a cut face of the cut material.
  EXPECT_TRUE(CutFace(Seen({-1.5f, 0, 0}))) << "the cut face";

  // The row ends (the head reports -100): all of it is printed.
  Set("_XProgress", -100);
  Take3d();
  EXPECT_TRUE(Layer(Seen({-1.5f, 0.2f, -0.5f})));
  EXPECT_TRUE(Background(Seen({0, 0.2f, -1.6f})));

  // Everything below the level is printed, whatever the rows say.
  Set("_Level", 0.5f);
  Set("_ZComplete", 3);
  Take3d();
  EXPECT_TRUE(Layer(Seen({0, 0.2f, -1.6f})));
}

TEST_F(PrintShaderTest, FreshPrintFadesToTheMaterialColour) {
  slab->SetFloat("_FadeColor", 0);
  Take3d();
  const Rgba fresh = Seen({0, 0.2f, 1});
  slab->SetFloat("_FadeColor", 1);
  Take3d();
  const Rgba done = Seen({0, 0.2f, 1});
  // Fresh filament is paler: the channels the colour lacks are lifted.
  EXPECT_GT(fresh.b, done.b + 10);
  EXPECT_GT(fresh.g, done.g + 10);
  EXPECT_TRUE(Layer(done));
}

TEST_F(SceneRenderTest, StreaksOnAFlatSurfaceMatchTheStreaksDrawnOverTheWholeSurface) {
  // A flat surface gets only the rectangles where streaks can show; any other surface is
  // shaded all over. The same quad drawn both ways must look the same.
  engine::SceneObject* o = world->CreateObject("Streaks");
  o->GetTransform().SetRotation(engine::Quaternion::Euler(-90, 0, 0));
  auto* r = o->AddComponent<engine::MeshRenderer>();
  r->mesh = engine::Mesh::Plane(3, 3);
  auto m = std::make_shared<engine::Material>("SpeedStreaks");
  m->SetMainColor(Color::White());
  m->SetColor("_Color2", Color(1, 0.8f, 0.2f));
  m->SetFloat("_Fade", 0.2f);
  r->SetMaterial(m);
  world->GlobalRenderValues().SetGlobalFloat("UnscaledTime", 2.5f);
  const Shot flat = Take3d();
  // A stray vertex off the plane, in no triangle: the drawing is the same, but the surface no
  // longer counts as flat.
  auto bent = std::make_shared<engine::Mesh>(*r->mesh);
  bent->vertices.push_back({0, 1, 0});
  bent->normals.push_back({0, 1, 0});
  bent->uv.push_back({0.5f, 0.5f});
  r->mesh = bent;
  const Shot whole = Take3d();
  int lit = 0, differ = 0, total = 0;
  for (int y = 0; y < flat.height; ++y)
    for (int x = 0; x < flat.width; ++x) {
      const Rgba a = flat.At(x, y), b = whole.At(x, y);
      ++total;
      if (std::abs(a.r - 26) > 12 || std::abs(a.b - 26) > 12) ++lit;
      if (std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8) ++differ;
    }
  EXPECT_GT(lit, total / 50) << "streaks show";
  EXPECT_LT(lit, total * 7 / 10) << "between them the background";
  EXPECT_LT(differ, lit / 200) << differ << " differ of " << lit << " lit";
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
