/*
 * Builds the offer and carries its single answer back to the caller. Create lays out the controls
 * and routes the video button to Answer(true), Show fills them and stores the callback, and Answer
 * runs that callback and destroys the popup object.
 */
#include "ui/pop_up_ad.h"

#include "ui/close_button_appear.h"
#include "ui/ui_builder.h"

PopUpAd* PopUpAd::Create(engine::SceneObject& popUpRoot) {
  engine::SceneObject* o = MakeFrame(popUpRoot, "PopUpAd", {900, 1000});
  auto* p = o->AddComponent<PopUpAd>();
  p->Picture_ = UiBuilder::AddImage(*UiBuilder::Element(*o, "Picture", {0, 200}, {360, 360}), "",
                                    engine::Color::White(), false);
  auto* accept = MakeButton<AdButton>(*o, "AcceptButton", "Watch", {0, -200}, {420, 150});
  accept->AdImage =
      UiBuilder::AddImage(*UiBuilder::Element(accept->Owner(), "AdImage", {-170, 0}, {60, 60}),
                          "video", engine::Color::White(), false);
  p->AcceptButton = accept;
  p->VideoStatus = UiBuilder::Label(*o, "VideoStatus", "", {0, -350}, {800, 60}, 30);
  p->CloseButton = p->AddCloseButton(*o, {360, 410});
  p->CloseButton->Owner().AddComponent<CloseButtonAppear>();
  engine::Handle<PopUpAd> self(p);
  accept->OnButtonClicked.AddListener([self] {
    if (PopUpAd* a = self.Get()) a->Answer(true);
  });
  return p;
}

void PopUpAd::Show(const Picture& picture, const std::string& trackingID,
                   std::function<void(bool)> callback) {
  Picture_->sprite = picture;
  AcceptButton->Init(AcceptButton->LabelText ? AcceptButton->LabelText->text : "", trackingID);
  _callback = std::move(callback);
  ShowPopUp();
}

void PopUpAd::Answer(bool accepted) {
  // The first answer wins: a close after a watched video, or a second press, returns here, so the
  // callback runs at most once.
  if (answered_) return;
  answered_ = true;
  // Moved out and cleared before the call, so code that the callback leads back into this popup
  // finds nothing left to run.
  auto callback = std::move(_callback);
  _callback = nullptr;
  if (callback) callback(accepted);
  Owner().Destroy();
}
