/*
 * Copies the printer scene and answers its gain rate through the running manager. Scenes are
 * matched by SceneIndex, not by address, so a separate object with the current scene's index also
 * gets the measured average.
 */
#include "economy/printer_scene.h"

#include "economy/idle_manager_base.h"

std::unique_ptr<IdleScene> PrinterScene::Clone() const {
  auto copy = std::make_unique<PrinterScene>(*this);
  copy->MarkAsCloneOf(*this);
  return copy;
}

HugeNumber PrinterScene::GetBonusPerSecond() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr) return HugeNumber();
  IdleScene* live = manager->CurrentScene();
  if (live != nullptr && live->SceneIndex == SceneIndex) return manager->GetAverageNominalGains();
  IdleGameSaveBase* save = manager->GetSave();
  IdleSceneSave* sceneSave = save ? save->GetSceneSave(SceneIndex, false) : nullptr;
  return sceneSave ? sceneSave->baseNominalGain : HugeNumber();
}
