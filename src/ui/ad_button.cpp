/*
 * Checks on enable and on each update whether the button can be pressed, and sends a click either
 * straight to the plain click or through a rewarded video whose callback raises it later.
 */
#include "ui/ad_button.h"

#include "platform/engine/scene_object.h"
#include "services/ads_manager.h"

void AdButton::Start() {
  _activeColor = OverrideDefaultColor ? OverridenColor : ColorId::AdButtonActive;
  _activeBevelColor = ColorId::AdButtonBevelActive;
  if (OverrideDefaultUnactiveColor) {
    _unactiveColor = OverridenUnactiveColor;
    _unactiveBevelColor = ColorId::AdButtonBevelActive;
  }
  // Awake has already painted the button with the base class colours, so the ones chosen here need
  // another pass to show.
  Refresh();
}

void AdButton::Init(const std::string& label, const std::string& adId) {
  CustomButton::Init(label);
  RequireAd = !adId.empty();
  AdName = adId;
  RefreshAdAvailable();
}

void AdButton::RefreshAdAvailable() {
  bool clickable = true;
  AdsManager* ads = AdsManager::Instance();
  if (RequireAd && ads != nullptr) {
    if (engine::Image* image = AdImage.Get()) image->Owner().SetActive(true);
    clickable = ads->IsRewardedAdAvailable() && active;
  } else {
    if (engine::Image* image = AdImage.Get()) image->Owner().SetActive(false);
  }
  if (clickable != IsClickable()) SetIsClickable(clickable);
}

void AdButton::OnClick() {
  if (!RequireAd) {
    PlainClick();
    return;
  }
  OnAdTriggered.Invoke();
  // The video may outlast the button, so the callback holds a handle and gives up when it reads
  // null.
  engine::Handle<AdButton> self(this);
  if (AdsManager* ads = AdsManager::Instance()) {
    ads->ShowRewarded(AdName, [self](bool success) {
      AdButton* button = self.Get();
      if (button == nullptr || !success) return;
      button->PlainClick();
      button->RefreshAdAvailable();
    });
  }
  RefreshAdAvailable();
}

void AdButton::RemapReferences(const engine::ReferenceMap& map) {
  CustomButton::RemapReferences(map);
  map.Remap(AdImage);
}
