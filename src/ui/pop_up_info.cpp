/*
 * Shows one message and reports one answer: Create builds the box hidden, Show fills it and stores
 * the callback, and both buttons and the back key end in Answer, which destroys the box.
 */
#include "ui/pop_up_info.h"

#include "platform/engine/world.h"
#include "ui/ui_builder.h"

PopUpInfo* PopUpInfo::Create(engine::SceneObject& popUpRoot) {
  engine::SceneObject* o = UiBuilder::Stretched(popUpRoot, "PopUpInfo");
  UiBuilder::AddImage(*o, "popup_fade", engine::Color(0, 0, 0, 0.6f), true);
  auto* info = o->AddComponent<PopUpInfo>();
  PopUp::AddPanel(*o, {0, 100}, {960, 1000});
  info->Title = UiBuilder::Label(*o, "Title", "", {0, 500}, {900, 120}, 64);
  engine::SceneObject* picture = UiBuilder::Element(*o, "Picture", {0, 250}, {300, 300});
  info->Picture_ = UiBuilder::AddImage(*picture, "", engine::Color::White(), false);
  info->Description = UiBuilder::Label(*o, "Description", "", {0, 0}, {900, 300});
  engine::Handle<PopUpInfo> self(info);
  info->AcceptButton = MakeButton<CustomButton>(*o, "AcceptButton", "", {-220, -300});
  info->AcceptButton->OnButtonClicked.AddListener([self] {
    if (PopUpInfo* p = self.Get()) p->Answer(true);
  });
  info->DeclineButton = MakeButton<CustomButton>(*o, "DeclineButton", "", {220, -300});
  info->DeclineButton->OnButtonClicked.AddListener([self] {
    if (PopUpInfo* p = self.Get()) p->Answer(false);
  });
  o->SetActive(false);
  return info;
}

void PopUpInfo::Show(const std::string& title, const std::string& description,
                     const std::string& acceptButton, const std::string& declineButton,
                     const Picture& image, std::function<void(bool)> callback) {
  Title->text = title;
  Description->text = description;
  AcceptButton->Init(acceptButton);
  DeclineButton->Init(declineButton);
  // An empty decline text means a message with one choice. Hiding the button also changes the back
  // key, which looks at this active flag.
  DeclineButton->Owner().SetActive(!declineButton.empty());
  UiBuilder::SetPicture(*Picture_, image);
  Callback = std::move(callback);
  ShowPopUp();
}

void PopUpInfo::CloseWithBackButton() {
  // With "Yes" and "No" on screen this answers false; with "Ok" alone it answers true.
  Answer(!(DeclineButton && DeclineButton->Owner().ActiveSelf()));
}

// The flag is set before the callback runs, so a second press, or a callback that leads back here,
// does nothing. It is not reset by Show, so a box serves a single message. The object is destroyed
// last, after the callback has returned.
void PopUpInfo::Answer(bool accepted) {
  if (answered_) return;
  answered_ = true;
  auto callback = std::move(Callback);
  Callback = nullptr;
  if (callback) callback(accepted);
  Owner().Destroy();
}
