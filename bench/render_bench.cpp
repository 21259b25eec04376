// Speed of the desktop renderer on Mesa's software rasteriser: one whole frame at the phone's
// 1080×1920 (the booted game's world: its printer, HUD, flying bonus with its speed streaks,
// and an open popup), the same frame with a second HUD as full as the game's drawn over it
// (a stress case for the UI pass), the text layout of an unchanged HUD (all cached), and the
// layout of one changed label (shaped anew).
// Needs an X display: run it under xvfb-run (scripts/bench does). Mesa spreads the
// rasterising over LP_NUM_THREADS threads (default: one per core); pin with taskset and set
// it to compare runs on a shared machine.
#include "game/headless_game.h"
#include "platform/desktop/gl_target.h"
#include "platform/desktop/renderer.h"
#include "platform/desktop/window.h"
#include "platform/engine/camera.h"
#include "platform/engine/canvas.h"
#include "platform/engine/image.h"
#include "platform/engine/light.h"
#include "platform/engine/material.h"
#include "platform/engine/mesh.h"
#include "platform/engine/mesh_renderer.h"
#include "platform/engine/particle_emitter.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/shadow.h"
#include "platform/engine/text.h"
#include "ui/idle_ui.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

constexpr int kWidth = 1080, kHeight = 1920;

engine::SceneObject* Element(engine::SceneObject& parent, const char* name, engine::Vector2 at,
                             engine::Vector2 size, const char* sprite, engine::Color color) {
  engine::SceneObject* o = parent.GetWorld().CreateObject(name, &parent);
  auto* rt = o->AddComponent<engine::RectTransform>();
  rt->anchoredPosition = at;
  rt->sizeDelta = size;
  auto* image = o->AddComponent<engine::Image>();
  image->sprite = sprite;
  image->color = color;
  return o;
}

engine::Text* Label(engine::SceneObject& parent, const char* name, std::string text,
                    engine::Vector2 at, engine::Vector2 size, int fontSize) {
  engine::SceneObject* o = parent.GetWorld().CreateObject(name, &parent);
  auto* rt = o->AddComponent<engine::RectTransform>();
  rt->anchoredPosition = at;
  rt->sizeDelta = size;
  auto* t = o->AddComponent<engine::Text>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  return t;
}

// A HUD as full as the game's: top bar with balance, diamonds and level bar, a column of four
// round buttons with signs, three upgrade buttons with icon, name, level and price, a
// multiplier tab, and a dozen floating gain texts. Returns its canvas.
engine::Canvas* BuildFullHud(engine::World& world) {
  engine::SceneObject* root = world.CreateObject("BenchHud");
  engine::Canvas* canvas = root->AddComponent<engine::Canvas>();
  root->AddComponent<engine::CanvasScaler>();
  const engine::Color night(0.18f, 0.23f, 0.37f), orange(1, 0.54f, 0.24f), gold(1, 0.78f, 0.24f);
  auto* header = Element(*root, "Header", {0, 860}, {1080, 200}, "panel", night);
  Element(*header, "Cash", {-420, 20}, {100, 100}, "cash", engine::Color::White());
  Label(*header, "Balance", "12.3m", {-200, 20}, {320, 110}, 96);
  Element(*header, "Diamond", {220, 20}, {90, 90}, "diamond", engine::Color::White());
  Label(*header, "Diamonds", "250", {350, 20}, {180, 90}, 64);
  auto* bar = Element(*header, "LevelBar", {0, -70}, {700, 48}, "bar", night);
  auto* fill = Element(*bar, "Fill", {0, 0}, {700, 48}, "bar", gold);
  auto* fillImage = fill->GetComponent<engine::Image>();
  fillImage->type = engine::ImageType::Filled;
  fillImage->fillAmount = 0.62f;
  Label(*bar, "LevelText", "Level 14", {0, 0}, {700, 48}, 36);
  const char* side[4] = {"scene_workshop", "fast_forward", "login_bonus", "prestige"};
  for (int i = 0; i < 4; ++i) {
    auto* b = Element(*root, "Side", {440, 560.0f - i * 170}, {140, 140}, "button", orange);
    b->AddComponent<engine::Shadow>()->effectDistance = {0, -10};
    Element(*b, "Icon", {0, 0}, {100, 100}, side[i], engine::Color::White());
    Element(*b, "Sign", {50, 50}, {40, 40}, "circle", engine::Color(0.94f, 0.31f, 0.48f));
  }
  auto* tab = Element(*root, "MultiplierTab", {-380, 500}, {320, 120}, "button",
                      engine::Color(0.55f, 0.36f, 0.96f));
  Element(*tab, "Video", {-110, 0}, {70, 70}, "video", engine::Color::White());
  Label(*tab, "Text", "Gain X2 for 240 mins", {40, 0}, {220, 100}, 36)->bestFit = true;
  const char* icons[3] = {"icon_speed", "icon_thickness", "icon_reward"};
  const char* names[3] = {"Print speed", "Layer thickness", "Row reward"};
  for (int i = 0; i < 3; ++i) {
    auto* b = Element(*root, "Upgrade", {-340.0f + i * 340, -820}, {320, 220}, "button", orange);
    b->AddComponent<engine::Shadow>()->effectDistance = {0, -10};
    Element(*b, "Icon", {0, 50}, {90, 90}, icons[i], engine::Color::White());
    Label(*b, "Name", names[i], {0, -10}, {300, 50}, 36);
    Label(*b, "Level", "Lvl " + std::to_string(12 + i), {0, -50}, {300, 40}, 36);
    Label(*b, "Price", std::to_string(120 + i) + ".5k", {0, -90}, {300, 50}, 48);
  }
  for (int i = 0; i < 12; ++i)
    Label(*root, "Pop", "+" + std::to_string(10 + i) + ".2k",
          {-300.0f + (i % 4) * 200, 100.0f + (i / 4) * 120}, {240, 80}, 56)
        ->color = gold;
  return canvas;
}

// A printer of forty printed layers, each with a material of its own (as the print controller
// gives them), a frame and a bed, a head, a light and a burst of particles.
void BuildPrinter(engine::World& world) {
  engine::SceneObject* cam = world.CreateObject("BenchCamera");
  cam->GetTransform().SetPosition({0, 6, -14});
  cam->GetTransform().SetRotation(engine::Quaternion::Euler(18, 0, 0));
  cam->AddComponent<engine::Camera>()->backgroundColor = engine::Color(0.11f, 0.15f, 0.25f);
  world.CreateObject("BenchSun")->AddComponent<engine::Light>();
  auto add = [&](std::shared_ptr<engine::Mesh> mesh, engine::Vector3 at, engine::Color c) {
    engine::SceneObject* o = world.CreateObject("Part");
    o->GetTransform().SetPosition(at);
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->mesh = std::move(mesh);
    auto m = std::make_shared<engine::Material>("Standard");
    m->SetMainColor(c);
    r->SetMaterial(m);
  };
  add(engine::Mesh::Box({8, 0.4f, 8}), {0, 0, 0}, engine::Color(0.3f, 0.32f, 0.4f));
  for (float x : {-4.2f, 4.2f})
    add(engine::Mesh::Box({0.4f, 9, 0.4f}), {x, 4.5f, 0}, engine::Color(0.2f, 0.8f, 0.55f));
  add(engine::Mesh::Box({9, 0.4f, 0.4f}), {0, 9, 0}, engine::Color(0.2f, 0.8f, 0.55f));
  add(engine::Mesh::Cylinder(0.4f, 0.8f), {1, 6, 0}, engine::Color(0.17f, 0.18f, 0.27f));
  std::vector<engine::Vector2> vase;
  for (int i = 0; i <= 24; ++i) vase.push_back({1.5f + 0.8f * std::sin(i * 0.3f), i * 0.2f});
  for (int layer = 0; layer < 40; ++layer)
    add(engine::Mesh::Lathe({{1.6f + 0.6f * std::sin(layer * 0.2f), 0},
                             {1.6f + 0.6f * std::sin(layer * 0.2f + 0.2f), 0.12f}},
                            48),
        {0, 0.2f + layer * 0.12f, 0}, engine::Color(1, 0.55f + 0.01f * layer, 0.24f));
  auto* sparks = world.CreateObject("BenchSparks")->AddComponent<engine::ParticleEmitter>();
  sparks->GetTransform().SetPosition({1, 5.5f, 0});
  sparks->startColor = engine::Color(1, 0.8f, 0.3f);
  sparks->emitting = false;
  sparks->Emit(200);
}

struct Fixture {
  Fixture() {
    desktop::WindowOptions wo;
    wo.hidden = true;
    wo.vsync = false;
    window = std::make_unique<desktop::Window>(wo);
    HeadlessGameOptions options;
    options.dataDir = dataDir;
    options.prepareWorld = [](engine::World& w) { w.GetScreen().SetSize(kWidth, kHeight); };
    game = std::make_unique<HeadlessGame>(std::move(options));
    game->Boot();
    // The game's own printer, else a stand-in of the same weight.
    if (game->World().FindObjectOfType<engine::MeshRenderer>() == nullptr)
      BuildPrinter(game->World());
    extraHud = BuildFullHud(game->World());
    IdleUI::Instance()->ShowMessage("Bonus!!", "This is a bonus", "It is", "It's not", "",
                                    [](bool) {});
    game->RunSeconds(2);
    desktop::RendererOptions ro;
    ro.iconDirectory = std::string(PI_SOURCE_DIR) + "/assets/icons";
    renderer = std::make_unique<desktop::Renderer>(ro);
    target = std::make_unique<desktop::GlTarget>(kWidth, kHeight);
    target->Bind();
    renderer->Render(game->World(), kWidth, kHeight);  // warm: atlas upload, meshes, glyphs
    glFinish();
    extraHud->SetEnabled(false);
  }
  ~Fixture() {
    target.reset();
    renderer.reset();
    game.reset();
    window.reset();
    std::filesystem::remove_all(dataDir);
  }
  std::filesystem::path dataDir =
      std::filesystem::temp_directory_path() / ("render-bench-" + std::to_string(::getpid()));
  std::unique_ptr<desktop::Window> window;
  std::unique_ptr<HeadlessGame> game;
  std::unique_ptr<desktop::Renderer> renderer;
  std::unique_ptr<desktop::GlTarget> target;
  engine::Canvas* extraHud = nullptr;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void FullFrame(benchmark::State& state, bool extraHud) {
  Fixture& f = Shared();
  f.extraHud->SetEnabled(extraHud);
  desktop::FrameStats stats;
  for (auto _ : state) {
    stats = f.renderer->Render(f.game->World(), kWidth, kHeight);
    glFinish();
  }
  f.extraHud->SetEnabled(false);
  state.counters["drawCalls"] = stats.drawCalls;
  state.counters["sceneDrawCalls"] = stats.sceneDrawCalls;
  state.counters["uiDrawCalls"] = stats.uiDrawCalls;
  state.counters["triangles"] = stats.triangles;
  state.counters["uiVertices"] = static_cast<double>(stats.uiVertices);
}

// Each frame runs twice: with CPU the main thread's, and (".../process_time") with CPU
// counting every thread of the process, Mesa's rasterising threads too: the frame's whole
// work, which a shared machine disturbs less than the wall time.
void FrameRuns(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->MinTime(2.0);
}

void BM_FullGameFrame1080x1920(benchmark::State& state) {
  FullFrame(state, false);
}
BENCHMARK(BM_FullGameFrame1080x1920)->Apply(FrameRuns);
BENCHMARK(BM_FullGameFrame1080x1920)->Apply(FrameRuns)->MeasureProcessCPUTime()->UseRealTime();

void BM_FullGameFrameWithExtraHud(benchmark::State& state) {
  FullFrame(state, true);
}
BENCHMARK(BM_FullGameFrameWithExtraHud)->Apply(FrameRuns);
BENCHMARK(BM_FullGameFrameWithExtraHud)->Apply(FrameRuns)->MeasureProcessCPUTime()->UseRealTime();

// The same frame split in its two passes, to see where the time goes.
void BM_FramePart(benchmark::State& state) {
  Fixture& f = Shared();
  engine::World& world = f.game->World();
  const int part = static_cast<int>(state.range(0));  // 0 scene, 1 UI, 2 the clear alone
  std::vector<engine::Canvas*> canvases = world.FindObjectsOfType<engine::Canvas>();
  std::vector<engine::Camera*> cameras = world.FindObjectsOfType<engine::Camera>();
  std::vector<bool> wasEnabled;
  for (auto* c : canvases) {
    wasEnabled.push_back(c->Enabled());
    c->SetEnabled(part == 1 && c->Enabled());
  }
  for (auto* c : cameras) c->SetEnabled(part == 0);
  for (auto _ : state) {
    f.renderer->Render(world, kWidth, kHeight);
    glFinish();
  }
  for (std::size_t i = 0; i < canvases.size(); ++i) canvases[i]->SetEnabled(wasEnabled[i]);
  for (auto* c : cameras) c->SetEnabled(true);
  const char* labels[3] = {"3D scene only", "clear and UI only", "clear only"};
  state.SetLabel(labels[part]);
}
BENCHMARK(BM_FramePart)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The HUD's geometry (the game's and the extra one) with every label unchanged: all text
// layouts come from the cache.
void BM_UnchangedHudLayout(benchmark::State& state) {
  Fixture& f = Shared();
  f.extraHud->SetEnabled(true);
  f.renderer->Ui().Build(f.game->World());
  const auto layouts = f.renderer->Text().Stats().layouts;
  const auto shapes = f.renderer->Text().Stats().shapes;
  for (auto _ : state) f.renderer->Ui().Build(f.game->World());
  f.extraHud->SetEnabled(false);
  state.counters["layoutsComputed"] =
      static_cast<double>(f.renderer->Text().Stats().layouts - layouts);
  state.counters["shapes"] = static_cast<double>(f.renderer->Text().Stats().shapes - shapes);
}
BENCHMARK(BM_UnchangedHudLayout)->Unit(benchmark::kMicrosecond);

// Text layout alone for every label of the HUD, unchanged: the cost the cache leaves.
void BM_UnchangedLabelsTextOnly(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<std::pair<const engine::Text*, desktop::TextRequest>> labels;
  for (engine::Text* t : f.game->World().FindObjectsOfType<engine::Text>()) {
    desktop::TextRequest r;
    r.text = t->text;
    r.pixelSize = static_cast<float>(t->fontSize);
    r.boxWidth = 300;
    r.boxHeight = 100;
    labels.push_back({t, r});
  }
  for (auto& [t, r] : labels) f.renderer->Text().Layout(t, r);
  const auto layouts = f.renderer->Text().Stats().layouts;
  for (auto _ : state)
    for (auto& [t, r] : labels) benchmark::DoNotOptimize(&f.renderer->Text().Layout(t, r));
  state.counters["labels"] = static_cast<double>(labels.size());
  state.counters["layoutsComputed"] =
      static_cast<double>(f.renderer->Text().Stats().layouts - layouts);
}
BENCHMARK(BM_UnchangedLabelsTextOnly)->Unit(benchmark::kMicrosecond);

// One label whose text changes every time (a balance ticking up): shaped and laid out anew.
void BM_ChangedLabel(benchmark::State& state) {
  Fixture& f = Shared();
  int owner = 0;
  desktop::TextRequest r;
  r.pixelSize = 96;
  r.boxWidth = 640;
  r.boxHeight = 220;
  long n = 1000;
  const auto shapes = f.renderer->Text().Stats().shapes;
  for (auto _ : state) {
    r.text = std::to_string(++n) + ".5k";
    benchmark::DoNotOptimize(&f.renderer->Text().Layout(&owner, r));
  }
  state.counters["shapedPerLayout"] =
      static_cast<double>(f.renderer->Text().Stats().shapes - shapes) / state.iterations();
}
BENCHMARK(BM_ChangedLabel)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  try {
    Shared();
  } catch (const desktop::DisplayError&) {
    std::fprintf(stderr, "render_bench: no display found: run it under xvfb-run\n");
    return 2;
  }
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::fprintf(stderr, "render_bench: %s, LP_NUM_THREADS=%s\n", Shared().window->Driver().c_str(),
               threads ? threads : "unset (one rasterising thread per core)");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
