// The message box: a title, a text, an optional picture, an accept button and an optional
// decline button. Made fresh for every message and destroyed once answered; the callback hears
// whether the player accepted. The back key answers as the decline button when there is one,
// else as the accept button, so a message is never left without an answer.
#pragma once

#include "economy/picture.h"
#include "ui/custom_button.h"
#include "ui/pop_up.h"

#include <functional>
#include <string>

class PopUpInfo : public PopUp {
 public:
  engine::Handle<engine::Text> Title;
  engine::Handle<engine::Image> Picture_;
  engine::Handle<engine::Text> Description;
  engine::Handle<CustomButton> AcceptButton;
  engine::Handle<CustomButton> DeclineButton;
  std::function<void(bool accepted)> Callback;

  // A new, hidden message box named "PopUpInfo" under [popUpRoot].
  static PopUpInfo* Create(engine::SceneObject& popUpRoot);

  void Show(const std::string& title, const std::string& description,
            const std::string& acceptButton, const std::string& declineButton, const Picture& image,
            std::function<void(bool)> callback);
  void CloseWithBackButton() override;

 private:
  void Answer(bool accepted);
  bool answered_ = false;
};
