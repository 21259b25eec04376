/*
 * Holds what popups share: opening and closing, registration with the HUD, the ad status text, the
 * steps after a reward, and the frame they are built in. Showing or hiding only switches the
 * owner's active flag; OnEnable and OnDisable then keep the HUD's list of open popups in step.
 * Close is the guarded way out, while HidePopUp skips the tutorial check.
 */
#include "ui/pop_up.h"

#include "economy/game_ports.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_object.h"
#include "platform/reachability.h"
#include "services/ads_manager.h"
#include "ui/custom_button.h"
#include "ui/default_color.h"
#include "ui/idle_ui.h"
#include "ui/reward_economy.h"
#include "ui/ui_builder.h"

void PopUp::OnEnable() {
  if (IdleUI* hud = IdleUI::Instance()) hud->RegisterPopup(this);
  // As last sibling, the newest popup is drawn above those already open.
  Owner().SetAsLastSibling();
}

void PopUp::OnDisable() {
  if (IdleUI* hud = IdleUI::Instance()) hud->UnRegisterPopup(this);
}

bool PopUp::IsShown() const {
  return OwnerPtr() != nullptr && Owner().ActiveInHierarchy();
}

void PopUp::Close() {
  if (CanBeClosed()) HidePopUp();
}

void PopUp::ShowPopUp() {
  Owner().SetActive(true);
}

void PopUp::HidePopUp() {
  Owner().SetActive(false);
}

// An empty text means a rewarded ad is ready; otherwise the text tells a missing connection from a
// video still to come.
std::string PopUp::VideoStatusText() {
  AdsManager* ads = AdsManager::Instance();
  if (ads != nullptr && ads->IsRewardedAdAvailable()) return "";
  return platform::Reachability::Instance().IsReachable() ? "Waiting for video."
                                                          : "Internet required.";
}

void PopUp::WriteVideoStatus(const engine::Handle<engine::Text>& status) {
  if (engine::Text* text = status.Get()) text->text = VideoStatusText();
}

void PopUp::AfterReward(const std::string& trackingID, bool plainClose, bool withInterstitial) {
  RewardEconomy* economy = RewardEconomy::Instance();
  // The order sets the priority: a tutorial suppresses everything, a rating prompt takes the place
  // of the interstitial, and the ad needs both flags.
  if (economy != nullptr && economy->IsTutorialRunning()) return;
  if (economy != nullptr && economy->TryShowingRating()) return;
  if (!plainClose || !withInterstitial) return;
  if (AdsManager* ads = AdsManager::Instance()) {
    ads->ShowInterstitial(trackingID, [](bool result) {
      engine::Log::Info("Callback: {}", result ? "True" : "False");
    });
  }
}

bool PopUp::CanBeClosed() const {
  RewardEconomy* economy = RewardEconomy::Instance();
  if (economy == nullptr || !economy->IsTutorialRunning()) return true;
  TutorialPort* tutorial = TutorialPort::Instance();
  if (tutorial == nullptr) return true;
  auto inside = [this](const engine::SceneObject* o) {
    return o == &Owner() || o->IsChildOf(Owner());
  };
  // The first target found decides. A target object lets only the popup containing it close; a
  // button or upgrade target instead keeps the popup holding it open, so the player cannot lose
  // what the step needs.
  if (engine::SceneObject* target = tutorial->CurrentTargetObject()) return inside(target);
  if (engine::SceneObject* button = tutorial->CurrentButtonTarget()) return !inside(button);
  const int upgrade = tutorial->CurrentTargetUpgrade();
  return upgrade < 0 || !HoldsUpgrade(upgrade);
}

CustomButton* PopUp::AddCloseButton(engine::SceneObject& o, engine::Vector2 position) {
  auto* close = MakeButton<CustomButton>(o, "CloseButton", "X", position, {140, 140});
  engine::Handle<PopUp> self(this);
  close->OnButtonClicked.AddListener([self] {
    if (PopUp* p = self.Get()) p->Close();
  });
  return close;
}

engine::SceneObject* PopUp::MakeFrame(engine::SceneObject& popUpRoot, const std::string& name,
                                      engine::Vector2 panelSize) {
  engine::SceneObject* o = UiBuilder::Stretched(popUpRoot, name);
  UiBuilder::AddImage(*o, "popup_fade", engine::Color(0, 0, 0, 0.6f), true);
  AddPanel(*o, {0, 0}, panelSize);
  // Built inactive, so it stays out of sight until ShowPopUp.
  o->SetActive(false);
  return o;
}

engine::SceneObject* PopUp::AddPanel(engine::SceneObject& frame, engine::Vector2 centre,
                                     engine::Vector2 size) {
  engine::SceneObject* panel = UiBuilder::Element(frame, "Panel", centre, size);
  panel->AddComponent<engine::Shadow>()->effectDistance = UiBuilder::kPanelBevel;
  UiBuilder::PaletteImage(*panel, "panel", ColorId::UIBG, false);
  panel->GetComponent<DefaultColor>()->ShadowColor = ColorId::BGBevel;
  // Refresh comes after the shadow colour is set, so that the new colour is applied.
  panel->GetComponent<DefaultColor>()->Refresh();
  // Moved behind the frame's other children, so a panel added late does not cover them.
  panel->SetAsFirstSibling();
  return panel;
}
