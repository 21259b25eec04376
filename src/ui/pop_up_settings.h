// The settings: sound and haptics switches, the version and panel, and, while the cloud sync
// service is installed and enabled, sign-in, the player's id and the restore of permanent
// bonuses. Answers of the service come back later; an answer after the popup is gone does
// nothing, and while a restore is pending its button cannot be pressed and the spinner shows.
#pragma once

#include "ui/custom_button.h"
#include "ui/pop_up.h"
#include "ui/toggle_button.h"

class PopUpSettings : public PopUp {
 public:
  engine::Handle<CustomButton> SoundButton, HapticsButton, RestoreButton, SignInButton;
  engine::Handle<engine::Image> SoundPicture, HapticsPicture;
  engine::Handle<engine::SceneObject> RestoreProgress, SocialSection;
  engine::Handle<ToggleButton> SignInToggle;
  engine::Handle<engine::Text> VersionText, UserIdText;

  static PopUpSettings* Create(engine::SceneObject& popUpRoot);

  void Show();
  void Close() override;
  bool IsRestoring() const { return restoring_; }

 protected:
  void Update() override;

 private:
  void Recolour();
  void RefreshSocial();
  void Restore();
  void StartRestore();
  void ToggleSignIn();

  bool restoring_ = false;
};
