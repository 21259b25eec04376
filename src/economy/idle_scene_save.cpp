/*
 * Holds one scene's progress and derives upgrade ratios and away time from it. Init sizes the
 * level list, Leave records the time and rates of a visit, and the time getters later measure from
 * that stamp. For storage, WriteJson and ReadJson go through the field list shared by save_fields,
 * while ClampToRanges bounds the numbers, though not LastVisit.
 */
#include "economy/idle_scene_save.h"

#include "economy/idle_game_save_base.h"
#include "economy/idle_manager_base.h"

#include "economy/save_fields.h"
#include "economy/save_ranges.h"

#include <algorithm>
#include <cmath>
#include <limits>

IdleSceneSave::IdleSceneSave() : LastVisit(EconomyUtcNow()) {}

void IdleSceneSave::Init(int upgradesCount) {
  // A negative count becomes 0 before the cast; cast directly, it would wrap to an enormous size.
  const size_t n = static_cast<size_t>(std::max(0, upgradesCount));
  if (!upgradesLevel) {
    upgradesLevel = std::vector<int>(n, 1);
  } else if (upgradesLevel->size() < n) {
    // Stored levels {4, 7} with n = 4 become {4, 7, 1, 1}.
    upgradesLevel->resize(n, 1);
  }
}

void IdleSceneSave::Leave(const Visit& visit) {
  LastVisit = EconomyUtcNow();
  RemainingMultiplier = visit.remainingMultiplierSeconds;
  baseNominalGain = visit.nominalGain;
  baseActualGain = visit.actualGain;
}

int IdleSceneSave::GetUpgradeLevel(int upgradeIdx) const {
  if (!upgradesLevel || upgradeIdx < 0 || upgradeIdx >= static_cast<int>(upgradesLevel->size()))
    return 1;
  return (*upgradesLevel)[static_cast<size_t>(upgradeIdx)];
}

float IdleSceneSave::RatioOfLevel(int level, int maxUpgrade) {
  // Both sides are cast so the division keeps its fraction: level 3 of 5 gives 2 / 4 = 0.5.
  // maxUpgrade must be above 1, or the divisor is not positive.
  return static_cast<float>(level - 1) / static_cast<float>(maxUpgrade - 1);
}

float IdleSceneSave::GetUpgradeRatio(int upgradeIdx) const {
  return GetUpgradeRatio(upgradeIdx, GetUpgradeLevel(upgradeIdx));
}

float IdleSceneSave::GetUpgradeRatio(int upgradeIdx, int level) const {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return manager ? RatioOfLevel(level, manager->GetMaxUpgrade(upgradeIdx)) : 0.0f;
}

float IdleSceneSave::GetAwayTime() const {
  double seconds = (EconomyUtcNow() - AsUtc(LastVisit)).TotalSeconds();
  if (seconds <= 0) return 0;
  // Drops the fraction, so 59.9 seconds away count as 59.
  return static_cast<float>(std::trunc(seconds));
}

float IdleSceneSave::GetRemaingTime(int maxAwayBonusTime) const {
  float remaining = static_cast<float>(maxAwayBonusTime) - GetAwayTime();
  return remaining > 0 ? remaining : 0;
}

void IdleSceneSave::WriteMembers(JsonWriter& w) const {
  save_fields::WriteMembers<IdleSceneSave>(w, *this);
}

void IdleSceneSave::WriteJson(JsonWriter& writer) const {
  writer.BeginObject();
  WriteMembers(writer);
  writer.EndObject();
}

void IdleSceneSave::ReadJson(const nlohmann::json& o) {
  save_fields::ReadMembers<IdleSceneSave>(o, *this);
}

void IdleSceneSave::ClampToRanges(const std::string& prefix) {
  using namespace save_ranges;
  if (upgradesLevel) {
    for (size_t i = 0; i < upgradesLevel->size(); ++i)
      ClampInt(prefix + ".upgradesLevel[" + std::to_string(i) + "]", (*upgradesLevel)[i], 1,
               kMaxLevel);
  }
  ClampAmount(prefix + ".currencyBalance", currencyBalance);
  // The upper bound is the largest finite float, so an infinity, which the JSON reader accepts as
  // text, lies outside the range.
  ClampFloat(prefix + ".RemainingMultiplier", RemainingMultiplier, 0,
             std::numeric_limits<float>::max());
  ClampAmount(prefix + ".baseNominalGain", baseNominalGain);
  ClampAmount(prefix + ".baseActualGain", baseActualGain);
}

bool IdleSceneSave::operator==(const IdleSceneSave& o) const {
  // Compares the stored parts exactly, with no tolerance, so this tests for an identical record,
  // not a nearly equal amount.
  auto same = [](const HugeNumber& a, const HugeNumber& b) {
    return a.mantis == b.mantis && a.exponent == b.exponent;
  };
  return upgradesLevel == o.upgradesLevel && same(currencyBalance, o.currencyBalance) &&
         LastVisit == o.LastVisit && LastVisit.Kind() == o.LastVisit.Kind() &&
         RemainingMultiplier == o.RemainingMultiplier && same(baseNominalGain, o.baseNominalGain) &&
         same(baseActualGain, o.baseActualGain);
}
