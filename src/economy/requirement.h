// A condition on the current scene: upgrade [upgradeIdx] has reached [requiredLevel]. Upgrades
// and tappable areas appear, and upgrade levels unlock, only when their requirements are met.
// The requirement reads the live save at every call; it stores no scene.
#pragma once

struct Requirement {
  int upgradeIdx = 0;
  int requiredLevel = 0;

  Requirement() = default;
  Requirement(const Requirement& other) = default;
  Requirement& operator=(const Requirement& other) = default;
  Requirement(int upgrade, int level) : upgradeIdx(upgrade), requiredLevel(level) {}

  // True when the current scene's level of upgradeIdx (1 when the scene save has no entry for
  // it) is at least requiredLevel. False when there is no manager or no current scene.
  bool IsMet() const;

  bool operator==(const Requirement&) const = default;
};
