// The bonus popup of level-ups, cash bonuses and similar rewards: the amount (times the
// prestige factor for cash), a plain collect behind the close control, and a multiplied collect
// paid by a rewarded video or, when the game allows it, by diamonds.
//
// Invariant: each Show pays at most once: the first collect hides the popup, and a hidden popup
// has no button to press. A Show with a smaller amount while one is open is dropped.
#pragma once

#include "bignum/huge_number.h"
#include "economy/picture.h"
#include "ui/ad_button.h"
#include "ui/custom_button.h"
#include "ui/hc_purchase_button.h"
#include "ui/pop_up.h"

#include <string>

class PopUpBonus : public PopUp {
 public:
  engine::Handle<engine::Text> Title;
  engine::Handle<engine::Image> Picture_;
  engine::Handle<engine::Text> Message;
  engine::Handle<engine::Text> Amount;
  engine::Handle<engine::Image> CurrencyIcon;
  engine::Handle<engine::Text> Description;
  engine::Handle<AdButton> MultiplyCollectButton;
  engine::Handle<engine::Text> MultiplyCollectCaption;
  engine::Handle<HCPurchaseButton> HCButton;
  engine::Handle<engine::Text> HCButtonCaption;
  engine::Handle<engine::Text> HCButtonPrice;
  engine::Handle<CustomButton> CloseButton;
  engine::Handle<engine::Text> VideoStatus;

  // The hidden popup "PopUpBonus" under [popUpRoot], its buttons wired.
  static PopUpBonus* Create(engine::SceneObject& popUpRoot);

  // [hardCurrency]: the amount is diamonds (paid as its whole number) instead of cash.
  void Show(HugeNumber bonus, const std::string& title, const Picture& image,
            const std::string& message, const Picture& iconCurrency, const std::string& buttonText,
            const std::string& trackingID, int multiplier, bool hardCurrency);

  // The multiplied collect after a video or a diamond payment.
  void CollectMultiplied();
  // The plain collect behind the close control (only while the control is shown).
  void CollectAndClose();
  void CloseWithBackButton() override { CollectAndClose(); }

  HugeNumber Bonus() const { return _bonus; }
  int Multiplier() const { return _multiplier; }
  const std::string& TrackingID() const { return _trackingID; }

 protected:
  void Update() override { WriteVideoStatus(VideoStatus); }

 private:
  HugeNumber _bonus;
  int _multiplier = 1;
  std::string _trackingID;
  bool _hardCurrency = false;
};

// "Get" below a multiplier of 2, else "Get x" + the multiplier.
std::string GetCaption(int multiplier);
// The whole number of diamonds an amount stands for.
int64_t WholeDiamonds(HugeNumber amount);
