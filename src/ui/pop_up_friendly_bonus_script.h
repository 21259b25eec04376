// The confirmation ("friendly") popup in front of a flying bonus: it tells what the bonus gives
// and lets the player collect it by watching a video (or for diamonds when the game allows it),
// or turn it down. A collect hides the popup, optionally shows a "You Get" confirmation, and
// runs the bonus's action once: each Show arms the action for exactly one collect.
#pragma once

#include "bignum/huge_number.h"
#include "economy/picture.h"
#include "ui/ad_button.h"
#include "ui/custom_button.h"
#include "ui/hc_purchase_button.h"
#include "ui/pop_up.h"

#include <functional>
#include <optional>
#include <string>

class PopUpFriendlyBonusScript : public PopUp {
 public:
  engine::Handle<engine::SceneObject> PopUpRoot;
  engine::Handle<engine::SceneObject> ConfirmationRoot;
  engine::Handle<engine::SceneObject> NoInternetLock;
  engine::Handle<engine::SceneObject> BonusRoot;
  engine::Handle<engine::Text> Title;
  engine::Handle<engine::Text> Message;
  engine::Handle<engine::Text> Reward;
  engine::Handle<engine::Text> Description;
  engine::Handle<engine::Image> Picture_;
  engine::Handle<engine::Image> CurrencyIcon;
  engine::Handle<CustomButton> NoThanksButton;
  engine::Handle<AdButton> CollectButton;
  engine::Handle<HCPurchaseButton> HCCollectButton;
  engine::Handle<engine::Text> HCCollectPrice;
  engine::Handle<CustomButton> CloseButton;
  engine::Handle<engine::Text> VideoStatus;
  engine::Handle<engine::Text> ConfirmationTitle;
  engine::Handle<engine::Text> ConfirmationMessage;
  engine::Handle<engine::Image> ConfirmationCurrencyIcon;
  engine::Handle<engine::Image> ConfirmationPicture;
  engine::Handle<CustomButton> ConfirmationCloseButton;

  static PopUpFriendlyBonusScript* Create(engine::SceneObject& popUpRoot);

  // [bonus]: the cash announced before the prestige factor, none for a bonus without cash.
  // [message] may hold "{0}", replaced by the amount shown.
  void Show(std::optional<HugeNumber> bonus, const std::string& title, const Picture& image,
            const std::string& message, const Picture& iconCurrency, const std::string& trackingID,
            std::function<void()> afterPopUp, bool hasConfirmationPopUp,
            const std::string& buttonText);
  void Collect();
  void NoThanks();
  void CloseConfirmation();
  void CloseWithBackButton() override;

  const std::string& TrackingID() const { return _trackingID; }
  int Multiplier() const { return _multiplier; }

 protected:
  void Update() override;

 private:
  void RunAfterPopUp();

  HugeNumber _bonus;
  bool _hasBonus = false;
  int _multiplier = 3;
  std::string _trackingID;
  Picture _currencyIcon;
  Picture _picto;
  bool _hasConfirmationPopUp = false;
  std::function<void()> _afterPopUp;
};
