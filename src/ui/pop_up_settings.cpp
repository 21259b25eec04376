/*
 * Edits the two switches in the save and runs sign-in and restore against the cloud sync service.
 * Both switches share one handler made by flip, which saves and redraws at once. The social
 * section is read afresh from the service each Update, so callbacks need not track its state. A
 * restore passes through Restore, a sign-in if needed, and StartRestore; restoring_ is set at its
 * start and cleared by whichever callback ends it.
 */
#include "ui/pop_up_settings.h"

#include "economy/game_ports.h"
#include "economy/idle_manager_base.h"
#include "platform/app_info.h"
#include "platform/engine/world.h"
#include "ui/color_palette.h"
#include "ui/idle_ui.h"
#include "ui/ui_builder.h"

PopUpSettings* PopUpSettings::Create(engine::SceneObject& popUpRoot) {
  engine::SceneObject* o = MakeFrame(popUpRoot, "PopUpSettings", {900, 1300});
  auto* p = o->AddComponent<PopUpSettings>();
  UiBuilder::Tint(UiBuilder::Label(*o, "Title", "Settings", {0, 570}, {700, 110}, 64)->Owner(),
                  ColorId::PopupTitle);
  p->AddCloseButton(*o, {360, 560});
  p->SoundButton = MakeButton<CustomButton>(*o, "SoundButton", "", {-200, 350}, {220, 220});
  p->SoundButton->LabelText->Owner().SetActive(false);
  p->SoundPicture = UiBuilder::AddImage(
      *UiBuilder::Element(p->SoundButton->Owner(), "Picture", {0, 0}, {150, 150}), "sound",
      engine::Color::White(), false);
  p->HapticsButton = MakeButton<CustomButton>(*o, "HapticsButton", "", {200, 350}, {220, 220});
  p->HapticsButton->LabelText->Owner().SetActive(false);
  p->HapticsPicture = UiBuilder::AddImage(
      *UiBuilder::Element(p->HapticsButton->Owner(), "Picture", {0, 0}, {150, 150}), "haptics",
      engine::Color::White(), false);
  engine::SceneObject* social = UiBuilder::Stretched(*o, "SocialSection");
  p->SocialSection = social;
  p->SignInButton =
      MakeButton<CustomButton>(*social, "SignInButton", "Sign in", {0, 60}, {500, 150});
  auto* toggle = p->SignInButton->Owner().AddComponent<ToggleButton>();
  toggle->OnImage = UiBuilder::Element(p->SignInButton->Owner(), "On", {200, 0}, {60, 60});
  UiBuilder::AddImage(*toggle->OnImage, "toggle_on", engine::Color::White(), false);
  toggle->OffImage = UiBuilder::Element(p->SignInButton->Owner(), "Off", {200, 0}, {60, 60});
  UiBuilder::AddImage(*toggle->OffImage, "toggle_off", engine::Color::White(), false);
  p->SignInToggle = toggle;
  p->UserIdText = UiBuilder::Label(*social, "UserId", "", {0, -60}, {800, 60}, 36);
  p->RestoreButton =
      MakeButton<CustomButton>(*social, "RestoreButton", "Restore", {0, -200}, {500, 150});
  p->RestoreProgress =
      UiBuilder::Element(p->RestoreButton->Owner(), "Progress", {200, 0}, {70, 70});
  UiBuilder::AddImage(*p->RestoreProgress, "spinner", engine::Color::White(), false);
  p->RestoreProgress->SetActive(false);
  p->VersionText = UiBuilder::Label(*o, "Version", "", {0, -560}, {800, 60}, 30);
  // The palette colour replaces all four channels, so the alpha has to be lowered after this
  // assignment.
  p->VersionText->color = ActivePalette().GetColor(ColorId::ClassicText);
  p->VersionText->color.a = 0.3f;

  engine::Handle<PopUpSettings> self(p);
  // Makes a click handler for one bool of the save, picked by a pointer to member. The inner
  // lambda copies self and flag, so it stays valid after Create has returned. Without a manager or
  // a save a click changes nothing.
  auto flip = [self](bool IdleGameSaveBase::*flag) {
    return [self, flag] {
      PopUpSettings* s = self.Get();
      IdleManagerBase* manager = IdleManagerBase::Instance();
      if (s == nullptr || manager == nullptr || manager->GetSave() == nullptr) return;
      IdleGameSaveBase& save = *manager->GetSave();
      // The flag is flipped before the other calls, so that SaveGame stores the new value and
      // Recolour shows it.
      save.*flag = !(save.*flag);
      manager->SaveGame();
      s->Recolour();
      manager->CheckSettingsValue();
    };
  };
  p->SoundButton->OnButtonClicked.AddListener(flip(&IdleGameSaveBase::SoundActive));
  p->HapticsButton->OnButtonClicked.AddListener(flip(&IdleGameSaveBase::HapticsActive));
  p->SignInButton->OnButtonClicked.AddListener([self] {
    if (PopUpSettings* s = self.Get()) s->ToggleSignIn();
  });
  p->RestoreButton->OnButtonClicked.AddListener([self] {
    if (PopUpSettings* s = self.Get()) s->Restore();
  });
  return p;
}

// Colours both icons from the save, not from the click, so Show and the switch handlers can share
// it. Without a save the icons keep their colours.
void PopUpSettings::Recolour() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager ? manager->GetSave() : nullptr;
  if (save == nullptr) return;
  const ColorPalette& palette = ActivePalette();
  auto colour = [&](bool on) {
    return palette.GetColor(on ? ColorId::UIPicto : ColorId::PictoDisabled);
  };
  SoundPicture->color = colour(save->SoundActive);
  HapticsPicture->color = colour(save->HapticsActive);
}

// Without an enabled service the whole section is hidden, the restore button included. Without a
// save the section can be visible, but its texts stay as they were.
void PopUpSettings::RefreshSocial() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager ? manager->GetSave() : nullptr;
  CloudSyncPort* cloud = CloudSyncPort::Instance();
  const bool enabled = cloud != nullptr && cloud->Enabled();
  SocialSection->SetActive(enabled);
  if (!enabled || save == nullptr) return;
  const bool signedIn = cloud->IsSignedIn();
  SignInToggle->SetState(signedIn);
  SignInButton->Init(signedIn ? "Sign out" : "Sign in");
  if (!signedIn)
    UserIdText->text = "Not Connected";
  else if (save->ServiceUserID && !save->ServiceUserID->empty())
    UserIdText->text = "Your ID is: " + *save->ServiceUserID;
  else
    UserIdText->text = "Your ID is: not available";
}

void PopUpSettings::Show() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager ? manager->GetSave() : nullptr;
  Recolour();
  if (manager != nullptr) manager->CheckSettingsValue();
  // The panel name is optional and follows the version directly, with no separator; without a save
  // it is left out.
  const std::string panel = save && save->ABTestPanel ? *save->ABTestPanel : std::string();
  VersionText->text = "v" + platform::AppInfo::Instance().Version() + panel;
  RefreshSocial();
  ShowPopUp();
}

void PopUpSettings::Update() {
  // The spinner turns 90 degrees a second, a full turn in four seconds, whatever the frame rate: a
  // step of 0.1 s turns it by 9 degrees. Real time is used so that the game's time scale does not
  // change its speed.
  const double dt = GetWorld().Time().unscaledDeltaTime;
  engine::Transform& t = RestoreProgress->GetTransform();
  t.SetLocalEulerAngles(t.LocalEulerAngles() + engine::Vector3{0, 0, static_cast<float>(-90 * dt)});
  // The service may install or switch on while the popup is open.
  RefreshSocial();
}

// Signing out is done within the call, so the section is redrawn straight after it. Signing in
// answers later through the callback.
void PopUpSettings::ToggleSignIn() {
  CloudSyncPort* cloud = CloudSyncPort::Instance();
  if (cloud == nullptr || !cloud->Enabled()) return;
  if (cloud->IsSignedIn()) {
    cloud->SignOut();
    RefreshSocial();
    return;
  }
  engine::Handle<PopUpSettings> self(this);
  cloud->SignIn([self](bool) {
    PopUpSettings* s = self.Get();
    if (s == nullptr) return;
    // The new state is taken from IsSignedIn, not from the callback's argument. The second refresh
    // picks up whatever the save request may have changed.
    s->RefreshSocial();
    if (CloudSyncPort* c = CloudSyncPort::Instance()) c->RequestSave();
    s->RefreshSocial();
  });
}

void PopUpSettings::Restore() {
  CloudSyncPort* cloud = CloudSyncPort::Instance();
  // restoring_ turns away a second request while one is pending, whether it is waiting for the
  // sign-in or for the restore itself.
  if (cloud == nullptr || !cloud->Enabled() || restoring_) return;
  // These three lines form one state: flag set, button locked, spinner visible. Each path that
  // ends a restore has to undo all three, or the button stays locked.
  restoring_ = true;
  RestoreButton->SetIsClickable(false);
  RestoreProgress->SetActive(true);
  if (cloud->IsSignedIn()) {
    StartRestore();
    return;
  }
  engine::Handle<PopUpSettings> self(this);
  cloud->SignIn([self](bool ok) {
    PopUpSettings* s = self.Get();
    if (s == nullptr) return;
    // After a successful sign-in the flag stays set, since the same request goes on in
    // StartRestore. A failed sign-in ends the request here.
    if (ok) {
      s->StartRestore();
      return;
    }
    s->restoring_ = false;
    s->RestoreButton->SetIsClickable(true);
    s->RestoreProgress->SetActive(false);
    if (IdleUI* hud = IdleUI::Instance())
      hud->ShowMessage("", "Restoration failed. Please try again later.", "Ok", "", "", nullptr);
  });
}

// Second half of a restore. It expects the service to be present and signed in, and restoring_
// already set by Restore; it does not set the flag itself.
void PopUpSettings::StartRestore() {
  engine::Handle<PopUpSettings> self(this);
  CloudSyncPort::Instance()->Restore([self](CloudSyncPort::RestoreResult result) {
    PopUpSettings* s = self.Get();
    if (s == nullptr) return;
    // The button is released before the result is looked at, so success, nothing to restore and
    // failure all allow another try.
    s->restoring_ = false;
    s->RestoreButton->SetIsClickable(true);
    s->RestoreProgress->SetActive(false);
    const char* text = result == CloudSyncPort::RestoreResult::Restored ? "Restoration successful."
                       : result == CloudSyncPort::RestoreResult::NothingMore
                           ? "Nothing more to restore."
                           : "Restoration failed. Please try again later.";
    if (IdleUI* hud = IdleUI::Instance()) hud->ShowMessage("", text, "Ok", "", "", nullptr);
    s->RefreshSocial();
  });
}

// The save is written before the popup hides; when closing is not allowed, neither happens.
void PopUpSettings::Close() {
  if (!CanBeClosed()) return;
  if (IdleManagerBase* manager = IdleManagerBase::Instance()) manager->SaveGame();
  HidePopUp();
}
