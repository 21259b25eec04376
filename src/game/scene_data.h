// The economy content of the game as data files a designer reads, in assets/economy:
// printers.json (the printers in play order with names, currency icons, unlock levels and
// costs, and the row reward ratio between printers), upgrades.json (the upgrade list with names,
// descriptions and price curves; index 0 print speed, 1 layer thickness, 2 reward per row) and
// bonuses.json (the flying bonus templates). The builders turn the tables into the manager's
// EconomySettings, scene templates and bonus templates; economy values not listed keep their
// initial values, and the live configuration may overwrite any of them.
//
// A file that is missing, is not JSON, or has a member of the wrong type or out of range is
// refused with ContentError "<file>: <member>: <problem>"; the game does not start on it.
#pragma once

#include "bignum/huge_number.h"
#include "economy/bonus_template.h"
#include "economy/economy_settings.h"
#include "economy/idle_scene.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct ContentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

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
  HugeNumber unlockCost;
};

struct EconomyContent {
  std::vector<UpgradeData> upgrades;
  std::vector<SceneData> scenes;
  std::vector<BonusTemplate> bonuses;
  double rowRewardRatio = 1;
  float rowRewardStart = 5, rowRewardEnd = 100000;  // the row reward over upgrade 2's curve
  double levelUpXPNeeded = 200, levelUpXPMultiply = 1.5;
};

// Reads the three files of [directory]. Throws ContentError.
EconomyContent LoadEconomyContent(const std::filesystem::path& directory);

// Fills [settings].Upgrades from the upgrade table and the experience curve (the other fields
// are left as they are).
void ApplyEconomy(const EconomyContent& content, EconomySettings& settings);
// One PrinterScene template per printer row, in play order, SceneIndex = position.
std::vector<std::shared_ptr<IdleScene>> BuildScenes(const EconomyContent& content);
