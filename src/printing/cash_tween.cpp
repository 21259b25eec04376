/*
 * Moves a displayed amount towards its target and reports each change to one listener.
 */
#include "printing/cash_tween.h"

#include "platform/engine/world.h"

void CashTween::SetValue(HugeNumber value, bool force) {
  if (!force && value == _targetValue) return;
  // Two running tweens would both write _currentValue.
  KillTween();
  engine::World* world = engine::World::Current();
  if (force || value < _currentValue || world == nullptr) {
    _currentValue = _targetValue = value;
    Raise(value);
    return;
  }
  _targetValue = value;
  HugeNumber start = _currentValue;
  _tween = world->Tweens()
               .Value(0, 1, latency,
                      [this, start](float a) {
                        // From 100 to a target of 300, a = 0.5 gives 100 + 0.5 * 200 = 200.
                        _currentValue = start + HugeNumber(a) * (_targetValue - start);
                        Raise(_currentValue);
                      })
               .SetEase(engine::Ease::Linear)
               .SetUnscaled();
}

void CashTween::Refresh() {
  Raise(_currentValue);
}

// The destructor relies on this, since the tween's callback holds a raw this.
void CashTween::KillTween() {
  if (_tween.Valid()) _tween.Kill();
}
