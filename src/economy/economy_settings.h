// The economy as data: the upgrade list and the constants of experience, bonuses and diamonds.
// Every price, threshold and sum is computed from the fields on demand, never stored, because
// the live configuration patches any field by name (Economy.SceneUpgradeRatio, ...).
// An upgrade's position in Upgrades is its index everywhere (scene saves store levels by it).
// Prices read this record's own SceneUpgradeRatio: for the manager's record that is the
// manager's current ratio, and a record made apart (a script's, a test's) prices by its own
// instead of by whichever manager happens to run.
//
// The shipped values are these initial ones; the game's content (src/game) fills the upgrade
// list, and the configuration may overwrite anything.
#pragma once

#include "bignum/huge_number.h"
#include "economy/upgrade_setting.h"

#include <cstdint>
#include <vector>

class EconomySettings {
 public:
  std::vector<UpgradeSetting> Upgrades;
  std::vector<int> LotteryButtonsAmountHC{10, 10, 10, 25, 25, 25, 50, 50, 100};
  std::vector<int> LogInBonusAmountHC{20, 30, 40, 50, 60, 70, 80};
  double SceneUpgradeRatio = 5;
  double LevelUpXPNeeded = 200;
  double LevelUpXPMultiply = 1.5;
  double LevelUpBonusGainSeconds = 60;
  double CashBonusGainSeconds = 30;
  int CashBonusMultiplier = 3;
  float CooldownClaimHardCurrencyHours = 8;
  int MultiplyBonusBeforeLevel = -1;
  float StartGameBonusMultiplier = 2;
  int64_t HardCurrencyBaseAmount = 30;
  int64_t MinBonus = 50;

  // Upgrades[upgradeIdx].GetCost(level, sceneIdx). Throws std::out_of_range for a bad index.
  HugeNumber GetCost(int sceneIdx, int upgradeIdx, int level) const;
  // Experience needed to reach [level] (callers pass the current level + 1), rounded.
  HugeNumber GetLevelUpXPCost(int level) const;
  // Price of every upgrade's whole curve in scene [sceneIdx] (not rounded).
  HugeNumber GetCostSum(int sceneIdx) const;
  // Price of every upgrade from its start up to [upgradeRatio] of its curve (not rounded).
  HugeNumber GetCostSum(int sceneIdx, float upgradeRatio) const;
  // LevelUpXPNeeded × sum of LevelUpXPMultiply^i for i from fromLevel − 1 to toLevel − 1
  // (each clamped at 0); not rounded.
  HugeNumber GetXPSum(int fromLevel, int toLevel) const;
};
