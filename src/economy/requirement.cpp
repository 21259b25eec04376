#include "economy/requirement.h"

#include "economy/idle_manager_base.h"
#include "economy/idle_scene.h"

bool Requirement::IsMet() const {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr) return false;
  IdleSceneSave* save = manager->CurrentSceneSave();
  if (save == nullptr) return false;
  return save->GetUpgradeLevel(upgradeIdx) >= requiredLevel;
}
