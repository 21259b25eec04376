// Frame cost of the engine: a tick with a thousand behaviours and a thousand running tweens,
// the tween step alone, and a sphere sweep against a ten-thousand-triangle model.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/engine/collider.h"
#include "platform/engine/mesh_renderer.h"
#include "platform/engine/physics_world.h"
#include "platform/engine/world.h"

namespace {

class Spinner : public engine::Component {
 public:
  float angle = 0;

 protected:
  void Update() override { angle += static_cast<float>(GetWorld().Time().deltaTime) * 10; }
};

// [count] objects, each with a behaviour and an endless yoyo move.
void Populate(engine::World& world, int count) {
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* o = world.CreateObject("O");
    o->AddComponent<Spinner>();
    world.Tweens()
        .MoveLocal(*o, {static_cast<float>(i % 10), 1, 0}, 1 + (i % 7) * 0.1)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetEase(engine::Ease::InOutQuad);
  }
}

void BM_TickThousandComponentsThousandTweens(benchmark::State& state) {
  engine::World world;
  Populate(world, 1000);
  world.Tick(1.0 / 60);  // starts everything
  for (auto _ : state) world.Tick(1.0 / 60);
  state.counters["tweens"] = static_cast<double>(world.Tweens().ActiveCount());
}
BENCHMARK(BM_TickThousandComponentsThousandTweens)->Unit(benchmark::kMicrosecond);

void BM_TweenUpdate(benchmark::State& state) {
  engine::World world;
  Populate(world, 1000);
  world.Tick(1.0 / 60);
  for (auto _ : state) world.Tweens().Update(1.0 / 60, 1.0 / 60);
  // items/s → ns per tween update = 1e9 / rate.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TweenUpdate)->Unit(benchmark::kMicrosecond);

// A vase of revolution: 51 profile points × 100 segments = 10 000 side triangles.
std::shared_ptr<engine::Mesh> Vase() {
  std::vector<engine::Vector2> profile;
  for (int i = 0; i <= 50; ++i) {
    float y = static_cast<float>(i) / 50 * 6;
    profile.push_back({1.5f + 0.8f * std::sin(y * 1.3f), y});
  }
  return engine::Mesh::Lathe(profile, 100);
}

void BM_SphereCastTenThousandTriangles(benchmark::State& state) {
  engine::World world;
  engine::SceneObject* model = world.CreateObject("Model");
  model->SetLayer(8);
  model->AddComponent<engine::MeshRenderer>()->mesh = Vase();
  model->AddComponent<engine::MeshCollider>();
  auto& physics = world.Physics();
  engine::RaycastHit hit;
  physics.SphereCast({4, 1, 0}, 0.15f, {-1, 0, 0}, &hit, 8, 256);  // builds the tree once
  int row = 0;
  std::int64_t hits = 0;
  for (auto _ : state) {
    // Rows across the model at changing heights and depths, as the row search casts.
    float y = 0.1f + static_cast<float>(row % 50) * 0.115f;
    float z = -1.4f + static_cast<float>(row % 29) * 0.1f;
    ++row;
    hits += physics.SphereCast({4, y, z}, 0.15f, {-1, 0, 0}, &hit, 8, 256) ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["triangles"] =
      static_cast<double>(model->GetComponent<engine::MeshRenderer>()->mesh->TriangleCount());
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SphereCastTenThousandTriangles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
