#include "economy/idle_manager_host.h"

#include "economy/game_time.h"
#include "platform/engine/routine.h"
#include "platform/engine/world.h"

namespace {

// The manager's end-of-frame step, every frame until the host goes.
engine::Routine EndOfFrameSteps(IdleManagerBase* manager) {
  for (;;) {
    co_await engine::EndOfFrame();
    manager->EndOfFrame();
  }
}

}  // namespace

void IdleManagerHost::Awake() {
  if (manager_) manager_->Awake();
}

void IdleManagerHost::Start() {
  if (!manager_) return;
  StartRoutine(EndOfFrameSteps(manager_.get()));
  manager_->Start();
}

void IdleManagerHost::Update() {
  if (!manager_) return;
  engine::World& world = GetWorld();
  GameTime& clock = GameTime::Instance();
  // A time scale set on the world by someone else since the last frame (the fast-forward popup
  // tweens it) is adopted, so the two clocks never disagree and the host does not undo it.
  if (world.Time().timeScale != pushedScale_) clock.SetTimeScale(world.Time().timeScale);
  clock.Advance(world.Time().unscaledDeltaTime);
  manager_->Update();
  clock.RunDue();
  world.SetTimeScale(clock.TimeScale());
  pushedScale_ = world.Time().timeScale;
}

void IdleManagerHost::OnApplicationPause(bool paused) {
  if (manager_) manager_->OnApplicationPause(paused);
}

void IdleManagerHost::OnDestroy() {
  if (manager_) manager_->OnDestroy();
}
