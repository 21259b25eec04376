// The diamond grant popup (login bonus, scripts): the diamonds shown, collected × multiplier
// after a video, or, when closeToCollect, collected plain by closing.
#pragma once

#include "economy/picture.h"
#include "ui/ad_button.h"
#include "ui/custom_button.h"
#include "ui/pop_up.h"

#include <string>

class PopUpBonusHC : public PopUp {
 public:
  engine::Handle<engine::Text> Title, Message, Amount, VideoStatus, CollectLabel;
  engine::Handle<engine::Image> Picture_;
  engine::Handle<AdButton> CollectButton;
  engine::Handle<CustomButton> CloseButton;

  static PopUpBonusHC* Create(engine::SceneObject& popUpRoot);

  void Show(int bonus, float multiplier, const std::string& title, const std::string& message,
            const std::string& buttonText, const std::string& trackingID, const Picture& picto,
            bool closeToCollect);
  void Close() override;
  int Bonus() const { return _bonus; }

 protected:
  void Update() override { WriteVideoStatus(VideoStatus); }

 private:
  void CollectMultiplied();

  int _bonus = 0;
  std::string _trackingID;
  float _multiplier = 1;
  bool _closeToCollect = false;
};
