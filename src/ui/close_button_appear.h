// Keeps a popup's close button out of reach for its first 1.5 seconds of real time, then fades
// and grows it in, so a player tapping through a reward does not close it by accident before
// seeing the offer. Runs each time its object is enabled (each time the popup opens).
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/tween.h"

class CloseButtonAppear : public engine::Component {
 public:
  static constexpr double kDelaySeconds = 1.5;

  // True once the button can be pressed again.
  bool HasAppeared() const { return appeared_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Appear();

  engine::Tween _delayTween;
  bool appeared_ = false;
};
