// A pulse: while enabled its element scales from _startingScale to _endingScale and back
// forever, _duration seconds each way (ease in-out-sine, real time); disabling cancels it and
// puts the starting scale back.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/tween.h"

class TweenScaleBackAndForth : public engine::Component {
 public:
  float _startingScale = 1;
  float _endingScale = 1.1f;
  float _duration = 0.35f;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Tween _tweenScale;
};
