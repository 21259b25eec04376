#include "game/scene_data.h"

#include "economy/printer_scene.h"

const std::vector<UpgradeData>& BuiltInUpgrades() {
  static const std::vector<UpgradeData> upgrades = {
      {"Print speed", "icon_speed", "The head moves faster.\\nMore rows per minute.", 10, 1.9, 0,
       25},
      {"Layer thickness", "icon_thickness", "Thicker layers finish\\nthe model sooner.", 25, 1.55,
       0, 25},
      {"Row reward", "icon_reward", "Every printed row\\npays more.", 15, 2.0, 0, 25},
  };
  return upgrades;
}

const std::vector<SceneData>& BuiltInScenes() {
  static const std::vector<SceneData> scenes = {
      {"Desk printer", "scene_desk", "coin_plastic", 0, 1, 0},
      {"Workshop printer", "scene_workshop", "coin_resin", 3, 5, 1},
      {"Factory printer", "scene_factory", "coin_metal", 6, 250, 1},
  };
  return scenes;
}

void ApplyBuiltInEconomy(EconomySettings& settings) {
  settings.Upgrades.clear();
  for (const UpgradeData& data : BuiltInUpgrades()) {
    UpgradeSetting upgrade;
    upgrade.Name = data.name;
    upgrade.Icon = data.icon;
    upgrade.Description = data.description;
    upgrade.BaseCost = data.baseCost;
    upgrade.UpgradeMultiply = data.upgradeMultiply;
    upgrade.Offset = data.offset;
    upgrade.MaxUpgrade = data.maxUpgrade;
    settings.Upgrades.push_back(std::move(upgrade));
  }
}

std::vector<std::shared_ptr<IdleScene>> BuildBuiltInScenes() {
  std::vector<std::shared_ptr<IdleScene>> scenes;
  int index = 0;
  for (const SceneData& data : BuiltInScenes()) {
    auto scene = std::make_shared<PrinterScene>();
    scene->Name = data.name;
    scene->Icon = data.icon;
    scene->CurrencyIcon = data.currencyIcon;
    scene->UnlockAtLevel = data.unlockAtLevel;
    scene->UnlockCost = HugeNumber(data.unlockCostMantis, data.unlockCostExponent);
    scene->SceneIndex = index++;
    scenes.push_back(std::move(scene));
  }
  return scenes;
}
