// The button that puts a rewarded video in front of a reward: while it requires an ad it shows
// the video pictogram, is clickable only when a video can be shown, and a click first plays the
// video; the click listeners (which grant the reward) run only after a video watched to the
// end. With an empty ad id it is a plain button without pictogram.
#pragma once

#include "ui/custom_button.h"

#include <string>

class AdButton : public CustomButton {
 public:
  bool RequireAd = true;
  bool OverrideDefaultColor = false;
  ColorId OverridenColor = ColorId::AdButtonActive;
  bool OverrideDefaultUnactiveColor = false;
  ColorId OverridenUnactiveColor = ColorId::ButtonInactive;
  engine::Handle<engine::Image> AdImage;
  std::string AdName = "rewardedVideo";
  // The owner's own enable flag: the button is clickable only while this is true as well.
  bool active = true;
  // Raised when a click starts a video (owners record what was offered at that moment).
  ButtonEvent OnAdTriggered;

  // Sets the label; an empty [adId] makes it a plain button.
  void Init(const std::string& label, const std::string& adId);
  void RefreshAdAvailable();
  void OnClick() override;

  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Start() override;
  void OnEnable() override { RefreshAdAvailable(); }
  void Update() override { RefreshAdAvailable(); }
};
