// The popup of a finished print: the completion bonus (shown times the prestige factor), a
// plain "Get" and a video collect paying the printer game's CompleteAdButtonMultiplier times
// the bonus. While it shows the HUD is off and level-ups are held back (the HUD's
// DisableLevelUp; the bar stays where the button would be). Either collect counts the printed
// model, saves, turns the HUD back on and starts the next model; the back key is the plain Get.
//
// Invariant: its buttons act once per Show. A collect whose Close() is refused (a tutorial step
// that keeps the popup) has still paid, so a second press pays nothing.
#pragma once

#include "bignum/huge_number.h"
#include "economy/game_ports.h"
#include "economy/picture.h"
#include "platform/engine/image.h"
#include "platform/engine/object.h"
#include "platform/engine/text.h"
#include "ui/ad_button.h"
#include "ui/custom_button.h"
#include "ui/pop_up.h"

#include <string>

class PopUpComplete : public PopUp, public CompletePopUpPort {
 public:
  std::string ButtonCaption = "Get";
  engine::Handle<engine::Text> Amount;
  engine::Handle<engine::Image> CurrencyIcon;
  engine::Handle<engine::Text> VideoStatus;
  engine::Handle<AdButton> GetX3Button;
  engine::Handle<engine::Text> GetX3Caption;
  engine::Handle<CustomButton> GetButton;

  // The hidden popup "PopUpComplete" under [popUpRoot], its buttons wired.
  static PopUpComplete* Create(engine::SceneObject& popUpRoot);

  // Ignored while the popup is visible.
  void Show(HugeNumber bonus, const Picture& iconCurrency, const std::string& trackingID);
  void ShowComplete(HugeNumber bonus, const std::string& icon,
                    const std::string& trackingID) override {
    Show(bonus, icon, trackingID);
  }
  // The plain collect.
  void Collect();
  // The video collect (the video button calls it after a watched video).
  void CollectMultiplied();
  void CloseWithBackButton() override { Collect(); }

  HugeNumber Bonus() const { return _bonus; }
  const std::string& TrackingID() const { return _trackingID; }

 protected:
  void Update() override { WriteVideoStatus(VideoStatus); }

 private:
  void Finish(bool plain);

  HugeNumber _bonus;
  std::string _trackingID;
  bool _collected = true;  // no Show yet: nothing to collect
};
