/*
 * Starts a scale tween on enable and keeps its handle so that disable can stop it.
 */
#include "ui/tween_appear.h"

#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

void TweenAppear::OnEnable() {
  Owner().GetTransform().SetLocalScale(_startingScale);
  _tweenShow = GetWorld()
                   .Tweens()
                   .Scale(Owner(), engine::Vector3{1, 1, 1}, 0.2)
                   .SetEase(engine::Ease::OutBack)
                   .SetUnscaled();
}

void TweenAppear::OnDisable() {
  // Killed first, or the tween could overwrite the reset below.
  if (_tweenShow.Valid()) _tweenShow.Kill();
  Owner().GetTransform().SetLocalScale(_startingScale);
}
