// The progress of one unlocked scene: its cash, its upgrade levels (by upgrade index, each
// from 1), when it was last left, and the gain rates measured then (so the away gain of a
// scene the player was not in is paid at the rate it had). A scene is unlocked exactly when it
// has a scene save.
//
// upgradesLevel stays null until the scene is first entered; Init then sizes it to the
// upgrade count, keeping stored levels, and never shrinks it.
#pragma once

#include "base/date_time.h"
#include "bignum/huge_number.h"
#include "economy/json_utils.h"

#include <optional>
#include <string>
#include <vector>

class IdleScene;

class IdleSceneSave {
 public:
  std::optional<std::vector<int>> upgradesLevel;
  HugeNumber currencyBalance;
  base::DateTime LastVisit;  // set to now (UTC) by the constructor
  float RemainingMultiplier = 0;
  HugeNumber baseNominalGain;
  HugeNumber baseActualGain;

  IdleSceneSave();
  virtual ~IdleSceneSave() = default;

  // Sizes upgradesLevel to the running manager's upgrade count (new levels at 1).
  virtual void Init(IdleScene* idleScene);
  // Stamps the visit: LastVisit = now, the cash multiplier time left, the manager's averages.
  virtual void Leave();

  // The stored level, 1 when there is no entry for [upgradeIdx].
  int GetUpgradeLevel(int upgradeIdx) const;
  // (level − 1) ÷ (MaxUpgrade − 1): 0 at level 1, 1 at the maximum.
  float GetUpgradeRatio(int upgradeIdx) const;
  float GetUpgradeRatio(int upgradeIdx, int level) const;
  // Whole seconds since LastVisit (truncated), 0 when LastVisit lies in the future.
  float GetAwayTime() const;
  // max(0, maxAwayBonusTime − GetAwayTime()).
  float GetRemaingTime(int maxAwayBonusTime) const;

  virtual void WriteJson(JsonWriter& writer) const;
  virtual void ReadJson(const nlohmann::json& object);
  // Puts every number read from a file into its range; warnings name members as
  // [prefix] + "." + name ("scenes[1].currencyBalance").
  virtual void ClampToRanges(const std::string& prefix);

  bool operator==(const IdleSceneSave& other) const;

 protected:
  // The members of this class, without the object braces, for derived writers.
  void WriteMembers(JsonWriter& writer) const;
};
