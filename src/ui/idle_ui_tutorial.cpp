// What the tutorial asks of the HUD: the HUD's own buttons and the open management popups'
// lines, found when asked (popups are made fresh for each opening, so nothing is kept).
#include "ui/idle_ui.h"
#include "ui/pop_up_multi_scene.h"
#include "ui/pop_up_upgrades.h"
#include "ui/purchase_button.h"

namespace {

// ActiveInHierarchy also rules out a button that is itself active but lies under a hidden parent.
bool Pressable(const CustomButton* button) {
  return button != nullptr && button->Owner().ActiveInHierarchy() && button->IsClickable();
}

}  // namespace

// The leading :: names the class, since inside IdleUI the plain name means the member.
bool IdleUI::IsMultiScenePopupOpen() const {
  for (PopUp* p : OpenedPopUps())
    if (dynamic_cast<::PopUpMultiScene*>(p) != nullptr) return true;
  return false;
}

engine::SceneObject* IdleUI::FirstUnlockButton() const {
  const ::PopUpMultiScene* popup = PopUpMultiScene.Get();
  // The popup object outlives its closing, so its lines count only while it is open. The first
  // line with a pressable button wins.
  if (popup == nullptr || !IsMultiScenePopupOpen()) return nullptr;
  for (const auto& line : popup->SceneLines)
    if (line && Pressable(line->ButtonUnlock.Get())) return &line->ButtonUnlock->Owner();
  return nullptr;
}

std::vector<engine::SceneObject*> IdleUI::UpgradeButtons() const {
  std::vector<engine::SceneObject*> buttons;
  for (const auto& button : UpgradesPurchaseButton)
    if (button) buttons.push_back(&button->Owner());
  return buttons;
}

engine::SceneObject* IdleUI::UpgradesPopupButton(int upgradeIdx) const {
  for (PopUp* p : OpenedPopUps()) {
    auto* popup = dynamic_cast<PopUpUpgrades*>(p);
    if (popup == nullptr) continue;
    for (const auto& line : popup->UpgradesPopUpLines) {
      if (!line || !line->ButtonUpgrade) continue;
      PurchaseButton* button = line->ButtonUpgrade.Get();
      // An index of 0 or more finds that upgrade's line even if its button cannot be pressed now.
      // A negative index asks for the first pressable button instead.
      if (upgradeIdx >= 0 ? line->UpgradeIndex() == upgradeIdx : Pressable(button))
        return &button->Owner();
    }
  }
  return nullptr;
}

void IdleUI::DestroyUpgradesPopup() {
  for (PopUp* p : OpenedPopUps())
    if (dynamic_cast<PopUpUpgrades*>(p) != nullptr) p->Close();
}
