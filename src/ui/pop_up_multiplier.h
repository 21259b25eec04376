// The timed ×2 gain popup: two bars that fill by the steps of TimeExtensions (seconds each),
// the video that adds the next step's minutes, and the diamond bonus granted once per
// multiplierCooldownHours (device clock) when the bar cannot take more time.
//
// With an empty TimeExtensions (the default) the bar stays at 0 and the video is inactive,
// reading "Max Time": there is no step to add, and nothing divides by the step count.
#pragma once

#include "platform/engine/tween.h"
#include "ui/ad_button.h"
#include "ui/custom_button.h"
#include "ui/pop_up.h"

#include <vector>

class PopUpMultiplier : public PopUp {
 public:
  engine::Handle<engine::Text> ExplanationText, RemainingTimeText, HCAmountText, DescriptionText,
      ExtendText, VideoStatus;
  engine::Handle<engine::Image> Picture_, Fill, Fill2, HCPicture, CheckPicture;
  engine::Handle<AdButton> AdBtn;
  engine::Handle<engine::SceneObject> Confirmation;
  engine::Handle<engine::Text> ConfirmationAmount;

  static PopUpMultiplier* Create(engine::SceneObject& popUpRoot);

  void Show();
  // After the video: the next step's minutes onto the multiplier.
  void AddTime();

  // The bar's value: whole steps filled plus the part of the step the time left is in.
  float FillRatio() const;
  int NextExtraMinutes() const;
  bool CanAddMore() const { return FillRatio() < static_cast<float>(_extensions.size()) - 1; }
  const std::vector<int>& Extensions() const { return _extensions; }

 protected:
  void Update() override;

 private:
  void Refresh();
  void GrantHCBonusWhenDue();
  bool HCBonusDue() const;

  std::vector<int> _extensions;
  bool _initialized = false;
  engine::Tween _fillTween;
};
