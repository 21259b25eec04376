// Grows its element from _startingScale to full size over 0.2 s (ease out-back, real time)
// each time it is enabled; disabling cancels and puts the starting scale back.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/tween.h"

class TweenAppear : public engine::Component {
 public:
  engine::Vector3 _startingScale{0.6f, 0.6f, 0.6f};

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Tween _tweenShow;
};
