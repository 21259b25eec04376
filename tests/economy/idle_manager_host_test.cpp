// The manager inside the engine's world: its callbacks come from World::Tick.
#include "economy/idle_manager_host.h"
#include "economy_test_support.h"
#include "platform/engine/world.h"

namespace {

class IdleManagerHostTest : public ManagerFixture {};

TEST_F(IdleManagerHostTest, TheWorldDrivesStartUpFramesAndPauses) {
  config.loaded = false;
  engine::World world;
  auto shared = std::make_shared<TestManager>();
  TestManager* m = shared.get();
  for (int i = 0; i < 3; ++i) shared->EconomySettings.Upgrades.emplace_back();
  shared->Scenes.push_back(std::make_shared<RateScene>());
  engine::SceneObject* object = world.CreateObject("GameManager");
  object->AddComponent<IdleManagerHost>(shared);
  EXPECT_EQ(IdleManagerBase::Instance(), m);  // awoken with its component

  world.Tick(1.0 / 60);
  EXPECT_FALSE(m->IsInitialized());
  EXPECT_EQ(hud.log, (std::vector<std::string>{"ShowLoading"}));
  config.loaded = true;
  world.Tick(1.0 / 60);  // the end-of-frame check of this frame completes the start-up
  EXPECT_TRUE(m->IsInitialized());
  EXPECT_EQ(hud.log.back(), "Initialize");
  world.Tick(1.0 / 60);
  EXPECT_EQ(hud.log.back(), "HideLoading");
  EXPECT_NEAR(GameTime::Instance().UnscaledTime(), 3.0 / 60, 1e-9);

  // The speed bonus moves the world's time scale too.
  m->MaxSpeed = 4;
  m->TriggerSpeedFX(5);
  for (int i = 0; i < 90; ++i) world.Tick(1.0 / 60);
  EXPECT_DOUBLE_EQ(world.Time().timeScale, 4);

  // A scale set on the world from outside (the fast-forward popup's tween) is not undone by
  // the host, and the economy's clock follows it.
  world.SetTimeScale(20);
  world.Tick(1.0 / 60);
  EXPECT_DOUBLE_EQ(world.Time().timeScale, 20);
  EXPECT_DOUBLE_EQ(GameTime::Instance().TimeScale(), 20);
  const double before = GameTime::Instance().Time();
  world.Tick(1.0 / 60);
  EXPECT_NEAR(GameTime::Instance().Time() - before, 20.0 / 60, 1e-9);
  world.SetTimeScale(1);

  auto pauses = std::make_shared<qob::ScriptEvent>();
  struct Count : qob::ICallable {
    int calls = 0;
    qob::ScriptValue Call(qob::ScriptContext&, const std::vector<qob::ScriptValue>&) override {
      ++calls;
      return {};
    }
  };
  auto counter = std::make_shared<Count>();
  pauses->SetCallback(counter);
  m->ScriptOnApplicationPause = pauses;
  world.SetPaused(true);
  world.SetPaused(false);
  EXPECT_EQ(counter->calls, 2);

  world.Destroy(object);
  world.Tick(1.0 / 60);
  EXPECT_FALSE(platform::DebugConsole::Instance().Has("SetLevel"));
}

}  // namespace
