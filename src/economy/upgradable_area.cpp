/*
 * Turns a press and its release into opening the area's upgrades popup, and works out whether the
 * ready indicator is lit. OnPressed records the finger position and sets _isDown, which OnReleased
 * needs and clears. Both the tap and the indicator go through IsReadyToAppear, so an area that is
 * not ready stays unlit, while a tutorial step aimed at it can still open it.
 */
#include "economy/upgradable_area.h"

#include "economy/game_ports.h"
#include "economy/idle_hud.h"
#include "economy/idle_manager_base.h"

void UpgradableArea::OnPressed(engine::Vector2 screenPos) {
  IdleHud* hud = IdleHud::Instance();
  IdleManagerBase* manager = IdleManagerBase::Instance();
  // A press that lands on the interface or another object leaves _isDown unset, so its release
  // does nothing here.
  if ((hud && hud->IsPointerOverUIObject()) || (manager && manager->IsPointerOverOtherObjects()))
    return;
  _isDown = true;
  fingerPos = screenPos;
}

bool UpgradableArea::IsTutorialTarget(bool tutorialRunning) const {
  // A missing tutorial port means none can target an area.
  TutorialPort* tutorial = tutorialRunning ? TutorialPort::Instance() : nullptr;
  return tutorial != nullptr && !TutorialTarget.empty() && tutorial->IsAreaTargeted(TutorialTarget);
}

bool UpgradableArea::IsTutorialTarget() const {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return IsTutorialTarget(manager != nullptr && manager->IsTutorialRunning());
}

void UpgradableArea::OnReleased(engine::Vector2 screenPos, float dotsPerInch) {
  if (!_isDown) return;
  // Cleared before the popup check, so a release ignored because the popup is open still ends the
  // press.
  _isDown = false;
  IdleHud* hud = IdleHud::Instance();
  if (hud && hud->IsUpgradesPopupOpen()) return;
  const bool targeted = IsTutorialTarget();
  // A tap may move at most a tenth of an inch: at 160 dots per inch, 16 pixels.
  const bool tap = (screenPos - fingerPos).Magnitude() <= dotsPerInch * 0.1f;
  // The step that points here opens the popup even for a sloppy tap or unmet requirements.
  if ((tap && IsReadyToAppear()) || targeted) {
    if (hud) hud->OpenUpgradesPopup(upgrades, alternativeUpgradeDisplays, Title);
    // The tutorial advances when its step targets this area and names no upgrade.
    if (TutorialPort* tutorial = TutorialPort::Instance()) tutorial->OnAreaTapped(TutorialTarget);
  }
}

bool UpgradableArea::IsReadyToAppear(bool tutorialRunning, const IdleSceneSave* sceneSave) const {
  if (tutorialRunning && !IsTutorialTarget(true)) return false;
  for (const Requirement& r : requirementsToAppear) {
    if (!r.IsMet(sceneSave)) return false;
  }
  return true;
}

bool UpgradableArea::IsReadyToAppear() const {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  // Without a manager there is no scene save, so only an area with no requirements is ready.
  if (manager == nullptr) return IsReadyToAppear(false, nullptr);
  return IsReadyToAppear(manager->IsTutorialRunning(), manager->CurrentSceneSave());
}

void UpgradableArea::UpdateReadyIndicator(IdleManagerBase& manager) {
  if (!manager.IsInitialized()) return;
  IdleSceneSave* save = manager.CurrentSceneSave();
  bool ready = false;
  if (IsReadyToAppear(manager.IsTutorialRunning(), save)) {
    HugeNumber balance = manager.CurrentSceneBalance();
    for (int index : upgrades) {
      // Indices outside the manager's upgrade list are skipped, which keeps the lookup below in
      // bounds.
      if (index < 0 || index >= manager.upgradesCount()) continue;
      const UpgradeSetting& setting = manager.EconomySettings.Upgrades[static_cast<size_t>(index)];
      int level = save ? save->GetUpgradeLevel(index) : 1;
      // The cost is asked for the level being left, the blocking requirement for the level being
      // bought: at level 4, the price of 4 and the requirement of 5. One upgrade that passes every
      // test is enough.
      if (level < manager.GetMaxUpgrade(index) && manager.GetUpgradeCost(index, level) <= balance &&
          !manager.GetBlockingRequirement(index, level + 1) && setting.IsReadyToAppear(save) &&
          !setting.IsAdUpgrade) {
        ready = true;
        break;
      }
    }
  }
  // Assigned on every pass, so the light also goes out once the balance no longer covers a price.
  ReadyIndicator = ready;
}

void UpgradableArea::UpdateReadyIndicator() {
  if (IdleManagerBase* manager = IdleManagerBase::Instance()) UpdateReadyIndicator(*manager);
}
