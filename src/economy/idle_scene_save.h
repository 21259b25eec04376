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

  // This record's fields in declaration order, for the save file and the script binding
  // (economy/save_fields.h); a derived save lists only its own.
  template <class V>
  static void Fields(V&& field) {
    field("upgradesLevel", &IdleSceneSave::upgradesLevel);
    field("currencyBalance", &IdleSceneSave::currencyBalance);
    field("LastVisit", &IdleSceneSave::LastVisit);
    field("RemainingMultiplier", &IdleSceneSave::RemainingMultiplier);
    field("baseNominalGain", &IdleSceneSave::baseNominalGain);
    field("baseActualGain", &IdleSceneSave::baseActualGain);
  }

  // What a visit leaves in the save, measured by the manager when the scene is left.
  struct Visit {
    float remainingMultiplierSeconds = 0;  // the cash multiplier time still to run
    HugeNumber nominalGain;                // the average gains per second at that moment
    HugeNumber actualGain;
  };

  // Sizes upgradesLevel to [upgradesCount] levels (new levels at 1), keeping stored ones and
  // never shrinking. The manager passes its upgrade count when the scene becomes current.
  virtual void Init(int upgradesCount);
  // Stamps the visit: LastVisit = now, and what [visit] measured.
  virtual void Leave(const Visit& visit);

  // The stored level, 1 when there is no entry for [upgradeIdx].
  int GetUpgradeLevel(int upgradeIdx) const;
  // (level − 1) ÷ ([maxUpgrade] − 1): 0 at level 1, 1 at the maximum. The manager passes
  // the upgrade's MaxUpgrade (IdleManagerBase::GetUpgradeRatio).
  static float RatioOfLevel(int level, int maxUpgrade);
  // The game's names for the same ratio, of the stored level or of [level]: thin wrappers that
  // take the maximum from the running manager (0 without one), kept for the callers above the
  // economy and for scripts. Nothing on the save path calls them.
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
