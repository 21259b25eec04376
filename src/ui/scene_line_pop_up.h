// One printer in the printers list: an unlocked printer shows its gain per second and changes
// scene when pressed (a press that moved more than ScrollDistanceTrigger screen units is a
// scroll, not a choice); a locked one offers its unlock (paid in the previous printer's cash),
// a video skip of its level, or shows the level it waits for.
#pragma once

#include "ui/ad_button.h"
#include "ui/custom_button.h"
#include "ui/purchase_button.h"

class SceneLinePopUp : public engine::Component {
 public:
  engine::Handle<engine::Image> Icon, ProgressionFill, SelectionOutline;
  engine::Handle<engine::Text> NameText, GainText, LevelText, SkipText;
  engine::Handle<engine::SceneObject> ProgressionBar, LockedButton, LockedImages, RedSign;
  engine::Handle<PurchaseButton> ButtonUnlock;
  engine::Handle<CustomButton> ButtonChangeScene;
  engine::Handle<AdButton> SkipButton;
  float ScrollDistanceTrigger = 10;
  bool IsUnlockable = false;

  static SceneLinePopUp* Create(engine::SceneObject& content, int index, float y);

  void SetIndex(int index);
  int Index() const { return sceneIndex_; }
  void Refresh(bool current);

 protected:
  void Update() override;

 private:
  void Unlock();
  void Skip();
  void ChangeScene();

  int sceneIndex_ = 0;
  int unlockLevel_ = 0;
  engine::Vector2 pressPosition_;
};
