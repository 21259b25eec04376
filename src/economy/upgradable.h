// A scene element that exists from one upgrade level to another: shown while the scene's
// level of upgradeIdx lies in [minLevel, maxLevel]. Its Requirements block buying upgradeIdx's
// level minLevel until they are met (the manager collects them per scene).
//
// The economy has no scene graph of its own: a scene owns its elements as plain objects, and
// what the element shows (its activity, the level of its animation, the jump that greets it)
// is kept as state here for the drawing layer to read.
#pragma once

#include "economy/requirement.h"

#include <vector>

class Upgradable {
 public:
  int minLevel = 0;
  int maxLevel = 100;
  int upgradeIdx = 0;
  bool UpdateAnimator = false;
  std::vector<Requirement> Requirements;

  virtual ~Upgradable() = default;

  bool IsActive() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  // The "level" parameter passed to the element's animation (when UpdateAnimator).
  int AnimatorLevel() const { return animatorLevel_; }
  void SetAnimatorLevel(int level) { animatorLevel_ = level; }
  // Jumps started since creation (3 jumps of height 1 over 1.2 s, after a 0–0.3 s delay).
  int JumpCount() const { return jumpCount_; }
  float LastJumpDelay() const { return lastJumpDelay_; }
  void StartJump(float delay) {
    ++jumpCount_;
    lastJumpDelay_ = delay;
  }

 private:
  bool active_ = true;
  int animatorLevel_ = 0;
  int jumpCount_ = 0;
  float lastJumpDelay_ = 0;
};
