// The fast-forward popup: it plays the skipped time — the game runs 20 times faster for a
// moment while a counter runs the amount and the clock up from zero over 3 seconds — then
// shows the collect button, which pays the gain once.
//
// Timeline from Show (real seconds): the background fades in over 1.5 s and, 1.2 s after that,
// out over 2 s; the time scale rises 1 → 20 over 1.5 s, holds 2 s, falls back to 1 over 0.5 s;
// the counter ends at 3 s with a burst and a bounce, and the collect button grows in over
// 0.15 s. The back key collects, but only once the button is shown.
#pragma once

#include "bignum/huge_number.h"
#include "economy/picture.h"
#include "ui/custom_button.h"
#include "ui/pop_up.h"

#include <string>

class PopUpFastForwardBonus : public PopUp {
 public:
  engine::Handle<engine::Text> Title;
  engine::Handle<engine::Text> Message;
  engine::Handle<engine::Text> TimeCounter;
  engine::Handle<engine::Text> TimeCounterGlow;
  engine::Handle<engine::Image> Picture_;
  engine::Handle<engine::Image> CurrencyIcon;
  engine::Handle<engine::Image> FadeBackground;
  engine::Handle<CustomButton> CollectButton;
  float FastForwardPictoBlinDelay = 0.5f;

  static PopUpFastForwardBonus* Create(engine::SceneObject& popUpRoot);

  // [time] in seconds of production; [multiplier] is carried for the caller's records.
  void Show(HugeNumber bonus, int time, const Picture& iconCurrency, int multiplier);
  void Collect();
  void CloseWithBackButton() override;

  HugeNumber Bonus() const { return _bonus; }
  const std::string& TrackingID() const { return _trackingID; }

  // "hh:mm:ss" of a number of seconds.
  static std::string ClockText(int seconds);

 private:
  void SetProgress(float f);
  void ShowCollectButton();

  HugeNumber _bonus;
  int _time = 0;
  std::string _trackingID = "FastForward";
  Picture _iconCurrency;
  bool collectWired_ = false;
};
