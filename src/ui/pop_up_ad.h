// An offer of a rewarded video for something the caller gives: made fresh and destroyed once
// answered. A watched video answers true. The close control (within reach after 1.5 s) and the
// back key answer false, so an offer whose video never comes can always be left.
#pragma once

#include "economy/picture.h"
#include "ui/ad_button.h"
#include "ui/custom_button.h"
#include "ui/pop_up.h"

#include <functional>
#include <string>

class PopUpAd : public PopUp {
 public:
  engine::Handle<engine::Image> Picture_;
  engine::Handle<engine::Text> VideoStatus;
  engine::Handle<AdButton> AcceptButton;
  engine::Handle<CustomButton> CloseButton;

  static PopUpAd* Create(engine::SceneObject& popUpRoot);

  void Show(const Picture& picture, const std::string& trackingID,
            std::function<void(bool)> callback);
  void Close() override { Answer(false); }
  void CloseWithBackButton() override { Answer(false); }

 protected:
  void Update() override { WriteVideoStatus(VideoStatus); }

 private:
  void Answer(bool accepted);

  std::function<void(bool)> _callback;
  bool answered_ = false;
};
