// The prestige popup: what a restart would bring ("Restart with +N%") as a free restart that
// leads to the choice screen, or a restart bought with diamonds; or, while prestige is not
// possible yet, the bar of the potential bonus and the current prestige. The prestige screen
// fade that ends in PrestigeUp is shared with the choice screen; the fade image lives in this
// popup, so the popup stays shown (its content hidden) until the fade has gone back.
#pragma once

#include "ui/custom_button.h"
#include "ui/hc_purchase_button.h"
#include "ui/pop_up.h"

#include <string>

class PopUpPrestige : public PopUp {
 public:
  engine::Handle<CustomButton> CloseButton, GetButton;
  engine::Handle<HCPurchaseButton> HCButton;
  engine::Handle<engine::Text> Title, Explanation, InactiveText;
  engine::Handle<engine::Image> PopUpPrestigeImage, FadeImage, BarFill, BarFill2;
  engine::Handle<engine::SceneObject> Root, ButtonsRoot, BarRoot;
  float NextPrestige = 1;
  double TweenTime = 1;

  static PopUpPrestige* Create(engine::SceneObject& popUpRoot);
  // floor((value − 1) × 100): the percent shown for a prestige multiplier [value].
  static int Percent(float value);

  // The picture from the manager's settings.
  void Init();
  void Show();
  // Hides popup, root and fade.
  void Close() override;
  void CloseWithBackButton() override;
  // The fade to white, then PrestigeUp([value]), then the fade back and everything hidden.
  void PrestigeFade(float value);

 protected:
  void OnDestroy() override;

 private:
  void BuyWithDiamonds();
};
