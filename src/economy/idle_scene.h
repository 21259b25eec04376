// A playable scene (one printer): a template in the manager's Scenes, of which the manager
// keeps one live copy bound to the scene's save. The scene owns its elements (Upgradable) and
// tappable areas, answers its gain rate, and says whether it can be unlocked.
//
// Ownership: templates are held by the manager (shared, since configuration scripts may hold
// them); SetScene makes the live copy with Clone(), which copies the elements too, so the
// templates never change when the live copy does.
//
// A scene keeps no manager. What it needs of the game (the save, the upgrade list, the scene
// list) is passed in by the manager; the game's argument-free names of the same questions (the
// scene list, notifications, scripts) are thin wrappers that take it from the running manager.
// The gain rate is the exception (see GetBonusPerSecond).
#pragma once

#include "bignum/huge_number.h"
#include "economy/picture.h"
#include "economy/upgradable.h"
#include "economy/upgradable_area.h"
#include "economy/upgrade_setting.h"

#include <memory>
#include <string>
#include <vector>

class IdleGameSaveBase;
class IdleManagerBase;
class IdleSceneSave;

class IdleScene {
 public:
  IdleSceneSave* sceneSave = nullptr;  // owned by the save
  int SceneIndex = 0;
  Picture Icon;
  Picture CurrencyIcon;
  std::string Name;
  std::vector<std::shared_ptr<UpgradableArea>> UpgradableAreas;
  // Every element of the scene, shown or not (the scene's children).
  std::vector<std::shared_ptr<Upgradable>> Elements;
  int UnlockAtLevel = 0;
  HugeNumber UnlockCost = HugeNumber(1000);

  IdleScene() = default;
  IdleScene(const IdleScene& other);
  IdleScene& operator=(const IdleScene&) = delete;
  virtual ~IdleScene() = default;

  // A deep copy (elements and areas copied), the live copy of a template. Named "Scene(Clone)".
  virtual std::unique_ptr<IdleScene> Clone() const;
  const std::string& ObjectName() const { return objectName_; }

  virtual void SetUpgradeLevel(int upgradeIdx, int level);
  // Shows the elements whose level range holds the scene's level; with [refreshJump], newly
  // shown elements jump.
  virtual void RefreshUpgradables(bool refreshJump);
  // One level more, up to [maxUpgrade] (the manager passes the upgrade's MaxUpgrade).
  virtual void IncreaseUpgradeLevel(int upgradeIdx, int maxUpgrade);
  // The game's name: the same with the running manager's maximum (nothing without one).
  void IncreaseUpgradeLevel(int upgradeIdx);
  // Hook for bonuses the manager hands to the scene; logs "Bonus <id> triggered".
  virtual void TriggerBonus(const std::string& bonusId);
  // Before the scene is destroyed or the game reloads: switches the speed effect off.
  virtual void Cleanup();
  // Gain per second that time-based rewards multiply (100 here). The printer scene answers the
  // running manager's measured rate: this is the game's point of specialisation, overridden by
  // scenes of other kinds, so the manager asks it rather than passing a rate in.
  virtual HugeNumber GetBonusPerSecond();
  virtual HugeNumber GetBonusPerSecond(float upgradeRatio);
  // Every frame: the areas' ready indicators, from [manager]'s prices and current scene.
  virtual void Update(IdleManagerBase& manager);

  // Sum of (MaxUpgrade − 1) over [upgrades].
  static int TotalUpgradesCount(const std::vector<UpgradeSetting>& upgrades);
  int TotalUpgradesCount() const;
  // Purchases made in this scene (its bound save, else [save]'s entry for SceneIndex).
  int CurrentUpgradesCount(IdleGameSaveBase* save) const;
  int CurrentUpgradesCount() const;
  float CurrentUpgradesRatio() const;
  // The player of [save] has reached UnlockAtLevel (less [skipLevels] with the skip) and the
  // scene has no save yet.
  bool IsUnlockable(IdleGameSaveBase& save) const;
  bool IsUnlockable() const;
  bool IsUnlockableWithSkip(IdleGameSaveBase& save, int skipLevels) const;
  bool IsUnlockableWithSkip() const;
  // The previous scene has a save holding UnlockCost, and the scene is unlockable, or
  // unlockable with the skip unless [refusedSkipIndex] is its position [indexScene].
  bool IsBuyable(IdleGameSaveBase& save, int skipLevels, int indexScene,
                 int refusedSkipIndex) const;
  bool IsBuyable() const;
  // Position in [scenes] (by identity, template or the template of a live copy), −1 when absent.
  int GetIndexScene(const std::vector<std::shared_ptr<IdleScene>>& scenes) const;
  int GetIndexScene() const;
  // The template this live copy was made from (itself for a template).
  const IdleScene* Template() const { return template_ != nullptr ? template_ : this; }

 protected:
  virtual void OnUpgradableUnlocked(Upgradable& upgradable);
  // Makes this copy the live copy of [source]'s template (derived Clone() overrides call it).
  void MarkAsCloneOf(const IdleScene& source);

 private:
  // The scene save of this scene's SceneIndex in [save], or null.
  IdleSceneSave* SaveOfIndex(IdleGameSaveBase* save) const;

  std::string objectName_ = "Scene";
  const IdleScene* template_ = nullptr;
  bool upgradablesCached_ = false;
};
