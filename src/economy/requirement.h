// A condition on a scene: upgrade [upgradeIdx] has reached [requiredLevel]. Upgrades and
// tappable areas appear, and upgrade levels unlock, only when their requirements are met.
// The requirement stores no scene: it is asked about the scene save it is given, and the
// game's IsMet() asks about the running manager's current scene.
#pragma once

class IdleSceneSave;

struct Requirement {
  int upgradeIdx = 0;
  int requiredLevel = 0;

  Requirement() = default;
  Requirement(const Requirement& other) = default;
  Requirement& operator=(const Requirement& other) = default;
  Requirement(int upgrade, int level) : upgradeIdx(upgrade), requiredLevel(level) {}

  // True when [sceneSave]'s level of upgradeIdx (1 when it has no entry for it) is at least
  // requiredLevel. False without a scene save.
  bool IsMet(const IdleSceneSave* sceneSave) const;
  // The same for the running manager's current scene (false without a manager or a scene): a
  // thin wrapper for scripts and the interface.
  bool IsMet() const;

  bool operator==(const Requirement&) const = default;
};
