/*
 * Computes prices and experience thresholds from the current fields on each call. Scene totals add
 * up the upgrade curves without the scene factor, then scale the sum once.
 */
#include "economy/economy_settings.h"

#include "bignum/huge_power_cache.h"

#include <algorithm>

HugeNumber EconomySettings::GetCost(int sceneIdx, int upgradeIdx, int level) const {
  // A negative index turns into a huge size_t, so at() throws for it too.
  return Upgrades.at(static_cast<size_t>(upgradeIdx)).GetCost(level, sceneIdx, SceneUpgradeRatio);
}

HugeNumber EconomySettings::GetLevelUpXPCost(int level) const {
  // With the initial values, level 2 needs 200 × 1.5 × 1.5 = 450.
  return (HugeNumber(LevelUpXPNeeded) * HugePowerCache::Power(LevelUpXPMultiply, level)).Rounded();
}

HugeNumber EconomySettings::GetCostSum(int sceneIdx) const {
  HugeNumber sum;
  for (const UpgradeSetting& upgrade : Upgrades)
    sum += upgrade.GetCostSum(0, 1, 0, SceneUpgradeRatio);
  // At ratio 5, scene 2 costs 25 times scene 0.
  return sum * HugePowerCache::Power(SceneUpgradeRatio, sceneIdx);
}

HugeNumber EconomySettings::GetCostSum(int sceneIdx, float upgradeRatio) const {
  HugeNumber sum;
  for (const UpgradeSetting& upgrade : Upgrades)
    sum += upgrade.GetCostSum(0, upgradeRatio, 0, SceneUpgradeRatio);
  return sum * HugePowerCache::Power(SceneUpgradeRatio, sceneIdx);
}

HugeNumber EconomySettings::GetXPSum(int fromLevel, int toLevel) const {
  // Written so that no level, however negative, overflows on the way.
  auto below = [](int level) { return level > 0 ? level - 1 : 0; };
  return HugeNumber(LevelUpXPNeeded) *
         HugePowerCache::Integral(LevelUpXPMultiply, below(fromLevel), below(toLevel));
}
