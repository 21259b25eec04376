// The free-diamond screen: a video claim (every CooldownClaimHardCurrencyHours of trusted time)
// that opens the card lottery, or the time until the next claim.
#pragma once

#include "base/date_time.h"
#include "ui/ad_button.h"
#include "ui/pop_up.h"

class PopUpMoreHardCurrency : public PopUp {
 public:
  engine::Handle<engine::Image> Picture_;
  engine::Handle<engine::Text> Message;
  engine::Handle<AdButton> ClaimButton;
  engine::Handle<engine::SceneObject> LockedButton;

  static PopUpMoreHardCurrency* Create(engine::SceneObject& popUpRoot);
  void Show();
  // "Get up to N free Diamonds!" with N the largest lottery prize (0 without prizes).
  static std::string OfferText();

 protected:
  void Update() override;

 private:
  void Claim();

  base::DateTime videoStartTime_;
};
