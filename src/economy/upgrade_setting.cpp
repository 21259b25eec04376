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
  return GetCost(level, sceneIdx, CurrentSceneUpgradeRatio());
}

HugeNumber UpgradeSetting::GetCost(int level, int sceneIdx, double sceneUpgradeRatio) const {
  HugeNumber growth = HugePowerCache::Power(UpgradeMultiply, std::max(0, level - 1));
  HugeNumber price = HugeNumber(Offset) + HugeNumber(BaseCost) * growth;
  HugeNumber sceneFactor = HugePowerCache::Power(sceneUpgradeRatio, sceneIdx);
  return (sceneFactor * price).Rounded();
}

HugeNumber UpgradeSetting::GetCostSum(float ratioStart, float ratioEnd, int sceneIdx) const {
  return GetCostSum(ratioStart, ratioEnd, sceneIdx, CurrentSceneUpgradeRatio());
}

HugeNumber UpgradeSetting::GetCostSum(float ratioStart, float ratioEnd, int sceneIdx,
                                      double sceneUpgradeRatio) const {
  float n = static_cast<float>(MaxUpgrade - 1);
  // Ratios outside 0…1 (a configuration, a console line) would reach past the curve.
  auto position = [n](float ratio) {
    double p = std::floor(static_cast<double>(n) * std::clamp(ratio, 0.0f, 1.0f));
    return std::isnan(p) ? 0 : static_cast<int>(p);
  };
  int first = position(ratioStart);
  int last = position(ratioEnd);
  HugeNumber sum;
  // Each term is rounded as a price is; past a few thousand terms the rest of the curve is
  // summed in closed form (unrounded, far below the rounding's significance at such prices), so
  // a curve of a billion levels costs what a short one does.
  constexpr int kTermsOneByOne = 4096;
  int stepwiseEnd = last - first > kTermsOneByOne ? first + kTermsOneByOne : last;
  for (int i = first; i < stepwiseEnd; ++i) sum += GetCost(i, sceneIdx, sceneUpgradeRatio);
  if (stepwiseEnd < last) {
    // Terms i = stepwiseEnd … last − 1, each (Offset + BaseCost × m^(i − 1)) × scene factor.
    HugeNumber count(static_cast<double>(last - stepwiseEnd));
    HugeNumber growth = HugePowerCache::Integral(UpgradeMultiply, stepwiseEnd - 1, last - 2);
    HugeNumber rest = HugeNumber(Offset) * count + HugeNumber(BaseCost) * growth;
    sum += HugePowerCache::Power(sceneUpgradeRatio, sceneIdx) * rest;
  }
  return sum;
}

bool UpgradeSetting::IsReadyToAppear(const IdleSceneSave* sceneSave) const {
  if (!requirementsToAppear) return true;
  for (const Requirement& requirement : *requirementsToAppear) {
    if (!requirement.IsMet(sceneSave)) return false;
  }
  return true;
}

bool UpgradeSetting::IsReadyToAppear() const {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return IsReadyToAppear(manager ? manager->CurrentSceneSave() : nullptr);
}
