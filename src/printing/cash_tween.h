// An animated display value of a cash amount: rises to a new, larger target over `latency`
// seconds of real time, raising OnCashUpdate at every step; a smaller value (or a forced one)
// is shown at once. Plain object; its animation runs on the current world's tweens.
#pragma once

#include "bignum/huge_number.h"
#include "platform/engine/tween.h"

#include <functional>

class CashTween {
 public:
  std::function<void(const HugeNumber&)> OnCashUpdate;
  HugeNumber _currentValue;
  HugeNumber _targetValue;
  engine::Tween _tween;
  float latency = 0.2f;

  ~CashTween() { KillTween(); }
  void SetValue(HugeNumber value, bool force);
  void Refresh();
  void KillTween();

 private:
  void Raise(const HugeNumber& value) {
    if (OnCashUpdate) OnCashUpdate(value);
  }
};
