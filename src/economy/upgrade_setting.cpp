#include "economy/upgrade_setting.h"

#include "bignum/huge_power_cache.h"
#include "economy/idle_manager_base.h"

#include <algorithm>
#include <cmath>

double UpgradeSetting::CurrentSceneUpgradeRatio() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return manager != nullptr ? manager->EconomySettings.SceneUpgradeRatio : 5.0;
}

HugeNumber UpgradeSetting::GetCost(int level, int sceneIdx) const {
  HugeNumber growth = HugePowerCache::Power(UpgradeMultiply, std::max(0, level - 1));
  HugeNumber price = HugeNumber(Offset) + HugeNumber(BaseCost) * growth;
  HugeNumber sceneFactor = HugePowerCache::Power(CurrentSceneUpgradeRatio(), sceneIdx);
  return (sceneFactor * price).Rounded();
}

HugeNumber UpgradeSetting::GetCostSum(float ratioStart, float ratioEnd, int sceneIdx) const {
  float n = static_cast<float>(MaxUpgrade - 1);
  int first = static_cast<int>(std::floor(n * ratioStart));
  int last = static_cast<int>(std::floor(n * ratioEnd));
  HugeNumber sum;
  for (int i = first; i < last; ++i) sum += GetCost(i, sceneIdx);
  return sum;
}

bool UpgradeSetting::IsReadyToAppear() const {
  if (!requirementsToAppear) return true;
  for (const Requirement& requirement : *requirementsToAppear) {
    if (!requirement.IsMet()) return false;
  }
  return true;
}
