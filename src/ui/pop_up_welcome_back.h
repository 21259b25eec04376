// The welcome-back popup: what the printers earned while the player was away, collected plain
// (close), multiplied by a video or multiplied for diamonds; it can also buy a longer away
// time for diamonds. After a collect it opens, in this order of preference, the daily reward,
// the notification question, the rating question, or else asks for an interstitial.
#pragma once

#include "bignum/huge_number.h"
#include "economy/picture.h"
#include "ui/ad_button.h"
#include "ui/custom_button.h"
#include "ui/pop_up.h"

#include <string>

class PopUpWelcomeBack : public PopUp {
 public:
  static constexpr std::string_view kPlacement = "WelcomeBackPopUp";

  engine::Handle<engine::Image> AwayPicture;
  engine::Handle<engine::Image> CurrencyIcon;
  engine::Handle<engine::Text> AwayText;
  engine::Handle<engine::Text> AmountText;
  engine::Handle<engine::Text> AwayTimeText;
  engine::Handle<engine::Text> MoreTimeText;
  engine::Handle<engine::Text> OpenHoursText;
  engine::Handle<engine::Text> NextOpenHoursText;
  engine::Handle<engine::SceneObject> TimeSection;
  engine::Handle<AdButton> VideoCollectButton;
  engine::Handle<CustomButton> HCCollectButton;
  engine::Handle<engine::Text> HCCollectPrice;
  engine::Handle<CustomButton> BuyTimeButton;
  engine::Handle<engine::Text> BuyTimePrice;
  engine::Handle<CustomButton> CloseButton;
  engine::Handle<engine::Text> VideoStatus;

  static PopUpWelcomeBack* Create(engine::SceneObject& popUpRoot);

  // [cashBonus] as paid (the away gain of a measured rate already holds prestige).
  void Show(HugeNumber cashBonus, const Picture& currencyIcon, int cashBonusMultiplier);
  // Pays the gain × [multiplier] and reports [source] ("Simple", "Ads", "HC").
  void Collect(int multiplier, const std::string& source);
  void BuyTime();
  void CloseWithBackButton() override;
  // A later away gain while this one is still unclaimed: adds [gain] to the amount shown and
  // paid. Returns false when the popup is not open (nothing changes then).
  bool AddGain(HugeNumber gain);

  HugeNumber Gain() const { return _gain; }
  bool DailyBonusPopUpWillOpen() const { return _dailyBonusPopUpWillOpen; }

 protected:
  void Update() override;

 private:
  void PayWithDiamonds();
  void RunChain();

  HugeNumber _gain;
  int _awaySeconds = 0;
  bool _dailyBonusPopUpWillOpen = false;
};
