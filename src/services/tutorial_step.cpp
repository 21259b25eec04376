/*
 * Targets are resolved anew on each call, so a step can become a dialog, or stop being one, as
 * scene objects and the upgrade list come and go.
 */
#include "services/tutorial_step.h"

#include "economy/idle_manager_base.h"
#include "platform/engine/world.h"

engine::SceneObject* TutorialStep::TargetObject() const {
  if (engine::SceneObject* area = AreaTarget.Get()) return area;
  if (UpgradableAreaPath.empty()) return nullptr;
  engine::World* world = engine::World::Current();
  return world != nullptr ? world->FindPath(UpgradableAreaPath) : nullptr;
}

int TutorialStep::ValidUpgradeTarget() const {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (UpgradeTarget < 0 || manager == nullptr || UpgradeTarget >= manager->upgradesCount())
    return -1;
  return UpgradeTarget;
}

bool TutorialStep::IsDialog() const {
  return ValidUpgradeTarget() < 0 && !ButtonTarget && TargetObject() == nullptr;
}

std::string TutorialStep::DisplayText() const {
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    // A backslash in last place or before another character is copied as it stands; the extra
    // increment skips the n.
    if (Text[i] == '\\' && i + 1 < Text.size() && Text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += Text[i];
    }
  }
  return out;
}
