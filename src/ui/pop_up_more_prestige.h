// The prestige choice screen: restart with the plain bonus (No), or with PrestigeRVValue more
// after a video (Yes). Either ends in the prestige popup's screen fade.
#pragma once

#include "ui/ad_button.h"
#include "ui/custom_button.h"
#include "ui/pop_up.h"

class PopUpMorePrestige : public PopUp {
 public:
  engine::Handle<engine::Image> Picture_;
  engine::Handle<engine::Text> Explanation;
  engine::Handle<AdButton> YesButton;
  engine::Handle<CustomButton> NoButton;
  engine::Handle<engine::SceneObject> Root;
  float NoValue = 1, YesValue = 1;

  static PopUpMorePrestige* Create(engine::SceneObject& popUpRoot);
  void Show();
  void CloseWithBackButton() override;

 private:
  void Choose(float value);
};
