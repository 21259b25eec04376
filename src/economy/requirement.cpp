/*
 * Compares a saved upgrade level with the required one; a null scene save is tested first and
 * counts as not met.
 */
#include "economy/requirement.h"

#include "economy/idle_manager_base.h"
#include "economy/idle_scene_save.h"

bool Requirement::IsMet(const IdleSceneSave* sceneSave) const {
  return sceneSave != nullptr && sceneSave->GetUpgradeLevel(upgradeIdx) >= requiredLevel;
}

bool Requirement::IsMet() const {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return IsMet(manager ? manager->CurrentSceneSave() : nullptr);
}
