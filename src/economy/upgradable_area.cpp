#include "economy/upgradable_area.h"

#include "economy/game_ports.h"
#include "economy/idle_hud.h"
#include "economy/idle_manager_base.h"

void UpgradableArea::OnPressed(engine::Vector2 screenPos) {
  IdleHud* hud = IdleHud::Instance();
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if ((hud && hud->IsPointerOverUIObject()) || (manager && manager->IsPointerOverOtherObjects()))
    return;
  _isDown = true;
  fingerPos = screenPos;
}

namespace {

// The tutorial, when one runs (a missing port means none can target an area).
TutorialPort* RunningTutorial() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr || !manager->IsTutorialRunning()) return nullptr;
  return TutorialPort::Instance();
}

}  // namespace

bool UpgradableArea::IsTutorialTarget() const {
  TutorialPort* tutorial = RunningTutorial();
  return tutorial != nullptr && !TutorialTarget.empty() && tutorial->IsAreaTargeted(TutorialTarget);
}

void UpgradableArea::OnReleased(engine::Vector2 screenPos, float dotsPerInch) {
  if (!_isDown) return;
  _isDown = false;
  IdleHud* hud = IdleHud::Instance();
  if (hud && hud->IsUpgradesPopupOpen()) return;
  const bool targeted = IsTutorialTarget();
  const bool tap = (screenPos - fingerPos).Magnitude() <= dotsPerInch * 0.1f;
  // The step that points here opens the popup even for a sloppy tap or unmet requirements.
  if ((tap && IsReadyToAppear()) || targeted) {
    if (hud) hud->OpenUpgradesPopup(upgrades, alternativeUpgradeDisplays, Title);
    // The tutorial advances when its step targets this area and names no upgrade.
    if (TutorialPort* tutorial = TutorialPort::Instance()) tutorial->OnAreaTapped(TutorialTarget);
  }
}

bool UpgradableArea::IsReadyToAppear() const {
  // During a tutorial only the area its current step targets is ready.
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager && manager->IsTutorialRunning() && !IsTutorialTarget()) return false;
  for (const Requirement& r : requirementsToAppear) {
    if (!r.IsMet()) return false;
  }
  return true;
}

void UpgradableArea::UpdateReadyIndicator() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (!IdleManagerBase::IsGameInitialized() || manager == nullptr) return;
  bool ready = false;
  if (IsReadyToAppear()) {
    IdleSceneSave* save = manager->CurrentSceneSave();
    HugeNumber balance = manager->CurrentSceneBalance();
    for (int index : upgrades) {
      if (index < 0 || index >= manager->upgradesCount()) continue;
      const UpgradeSetting& setting = manager->EconomySettings.Upgrades[static_cast<size_t>(index)];
      int level = save ? save->GetUpgradeLevel(index) : 1;
      if (level < manager->GetMaxUpgrade(index) &&
          manager->GetUpgradeCost(index, level) <= balance &&
          !manager->GetBlockingRequirement(index, level + 1) && setting.IsReadyToAppear() &&
          !setting.IsAdUpgrade) {
        ready = true;
        break;
      }
    }
  }
  ReadyIndicator = ready;
}
