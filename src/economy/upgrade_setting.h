// One upgrade of the economy: a geometric price curve, a maximum level and its display data.
// Levels run from 1 (nothing bought) to MaxUpgrade; buying at level L costs GetCost(L, scene).
// Prices are computed at every call from the current field values and the scene ratio they are
// given, never cached, so a configuration patch takes effect at the next read. The economy
// passes its own SceneUpgradeRatio; the game's two-argument forms read the running manager's,
// and IsReadyToAppear() its current scene, as thin wrappers for scripts and the interface.
#pragma once

#include "bignum/huge_number.h"
#include "economy/picture.h"
#include "economy/requirement.h"

#include <optional>
#include <string>
#include <vector>

struct UpgradeSetting {
  bool IsAdUpgrade = false;
  double BaseCost = 10;
  double UpgradeMultiply = 1.2;
  double Offset = 0;
  int MaxUpgrade = 25;
  std::string Name;
  Picture Icon;
  // "\n" written as the two characters backslash and n stands for a line break.
  std::string Description = "Description";
  // Absent: the upgrade always appears.
  std::optional<std::vector<Requirement>> requirementsToAppear;

  // Price of the purchase leaving [level] in scene [sceneIdx], rounded (a whole number below
  // 1000, one decimal of mantissa above). Level 0 costs what level 1 costs.
  // Each scene multiplies the price by [sceneUpgradeRatio] once more.
  HugeNumber GetCost(int level, int sceneIdx, double sceneUpgradeRatio) const;
  HugeNumber GetCost(int level, int sceneIdx) const;
  // Sum of the rounded prices of levels floor(n × ratioStart) ≤ i < floor(n × ratioEnd), with
  // n = MaxUpgrade − 1, in scene [sceneIdx]; the sum is not rounded.
  HugeNumber GetCostSum(float ratioStart, float ratioEnd, int sceneIdx,
                        double sceneUpgradeRatio) const;
  HugeNumber GetCostSum(float ratioStart, float ratioEnd, int sceneIdx) const;
  // True when every requirement (in order) is met in [sceneSave], or there are none.
  bool IsReadyToAppear(const IdleSceneSave* sceneSave) const;
  bool IsReadyToAppear() const;

  // The scene ratio of the running manager's economy (5 when there is no manager).
  static double CurrentSceneUpgradeRatio();
};
