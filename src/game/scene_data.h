// The built-in content of the game as data: the printers (scenes) and the upgrade list with
// their curves, and the builders that turn the tables into the manager's EconomySettings and
// scene templates. The economy values not listed here keep their initial values; the live
// configuration may overwrite any of them. Upgrade order is fixed: 0 print speed, 1 layer
// thickness, 2 reward per row.
#pragma once

#include "bignum/huge_number.h"
#include "economy/economy_settings.h"
#include "economy/idle_scene.h"

#include <memory>
#include <string>
#include <vector>

struct UpgradeData {
  std::string name;
  std::string icon;
  std::string description;
  double baseCost;
  double upgradeMultiply;
  double offset;
  int maxUpgrade;
};

struct SceneData {
  std::string name;
  std::string icon;
  std::string currencyIcon;
  int unlockAtLevel;
  double unlockCostMantis;
  unsigned unlockCostExponent;
};

// The tables.
const std::vector<UpgradeData>& BuiltInUpgrades();
const std::vector<SceneData>& BuiltInScenes();

// Fills [settings].Upgrades from the upgrade table (the other fields are left as they are).
void ApplyBuiltInEconomy(EconomySettings& settings);
// One PrinterScene template per scene row, in play order, SceneIndex = position.
std::vector<std::shared_ptr<IdleScene>> BuildBuiltInScenes();
