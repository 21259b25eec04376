// The HUD's button of the timed ×2 popup: "Gain x2", and while the multiplier runs its time
// left instead of the notification pin. Its plus sign says whether more time can be added
// (the popup keeps it up to date).
#pragma once

#include "ui/custom_button.h"

class PopUpMultiplierButton : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> NotificationPin, PlusSign;
  engine::Handle<engine::Text> StatusText, TimerText;
  engine::Handle<CustomButton> Button;

  // The button under [parent] at [position] (hung on the parent's top-left corner), hidden
  // until the HUD shows it.
  static PopUpMultiplierButton* Create(engine::SceneObject& parent, engine::Vector2 position);

 protected:
  void Update() override;
};
