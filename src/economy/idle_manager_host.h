// Puts an idle manager into the engine's world: a component that owns the manager and hands it
// the world's frame callbacks (creation, before the first frame, every frame, the end of every
// frame, pause and resume, destruction), and keeps the economy's clock (GameTime) in step with
// the world's real time while the world's time scale follows the economy's (the speed bonus).
// Whoever moves the time scale last wins: a scale set on the world from outside the economy
// (the fast-forward popup) is taken into the economy's clock at the next frame.
//
// Order within a frame: the world advances its clock; Update advances GameTime by the frame's
// real seconds, runs the manager's per-frame step and the economy's due timers, and hands the
// world the resulting time scale; the manager's end-of-frame step runs in the world's
// end-of-frame phase, from the frame in which the component started.
#pragma once

#include "economy/idle_manager_base.h"
#include "platform/engine/component.h"

#include <memory>

class IdleManagerHost : public engine::Component {
 public:
  // [manager] is created but not yet awoken; the host calls its Awake at its own Awake.
  explicit IdleManagerHost(std::shared_ptr<IdleManagerBase> manager = nullptr)
      : manager_(std::move(manager)) {}

  IdleManagerBase* Manager() const { return manager_.get(); }
  const std::shared_ptr<IdleManagerBase>& SharedManager() const { return manager_; }

  std::string_view TypeName() const override { return "IdleManagerHost"; }
  // The manager lives once per run: a copy of the host would share it, so hosts are not copied.
  std::shared_ptr<engine::Component> Clone() const override { return nullptr; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  std::shared_ptr<IdleManagerBase> manager_;
  double pushedScale_ = 1;  // the world's time scale as the host last left it
};
