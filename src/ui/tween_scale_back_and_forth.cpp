/*
 * Runs an endless scale tween between enable and disable, holding its handle because a tween with
 * -1 loops does not finish by itself.
 */
#include "ui/tween_scale_back_and_forth.h"

#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

void TweenScaleBackAndForth::OnEnable() {
  Owner().GetTransform().SetLocalScale({_startingScale, _startingScale, _startingScale});
  // One full pulse takes two loops: 0.7 s at the default _duration of 0.35.
  _tweenScale = GetWorld()
                    .Tweens()
                    .Scale(Owner(), _endingScale, _duration)
                    .SetLoops(-1, engine::LoopType::Yoyo)
                    .SetEase(engine::Ease::InOutSine)
                    .SetUnscaled();
}

void TweenScaleBackAndForth::OnDisable() {
  if (_tweenScale.Valid()) _tweenScale.Kill();
  Owner().GetTransform().SetLocalScale({_startingScale, _startingScale, _startingScale});
}
