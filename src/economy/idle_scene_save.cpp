#include "economy/idle_scene_save.h"

#include "economy/idle_manager_base.h"

#include "economy/save_ranges.h"

#include <cmath>
#include <limits>

IdleSceneSave::IdleSceneSave() : LastVisit(EconomyUtcNow()) {}

void IdleSceneSave::Init(IdleScene* /*idleScene*/) {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  int n = manager != nullptr ? manager->upgradesCount() : 0;
  if (!upgradesLevel) {
    upgradesLevel = std::vector<int>(static_cast<size_t>(n), 1);
  } else if (static_cast<int>(upgradesLevel->size()) < n) {
    upgradesLevel->resize(static_cast<size_t>(n), 1);
  }
}

void IdleSceneSave::Leave() {
  LastVisit = EconomyUtcNow();
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr) return;
  if (IdleGameSaveBase* save = manager->GetSave()) {
    RemainingMultiplier = static_cast<float>(save->RemainingMultiplierTime().TotalSeconds());
  }
  baseNominalGain = manager->GetAverageNominalGains();
  baseActualGain = manager->GetAverageActualGains();
}

int IdleSceneSave::GetUpgradeLevel(int upgradeIdx) const {
  if (!upgradesLevel || upgradeIdx < 0 || upgradeIdx >= static_cast<int>(upgradesLevel->size()))
    return 1;
  return (*upgradesLevel)[static_cast<size_t>(upgradeIdx)];
}

float IdleSceneSave::GetUpgradeRatio(int upgradeIdx) const {
  return GetUpgradeRatio(upgradeIdx, GetUpgradeLevel(upgradeIdx));
}

float IdleSceneSave::GetUpgradeRatio(int upgradeIdx, int level) const {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr) return 0;
  int maxUpgrade = manager->GetMaxUpgrade(upgradeIdx);
  return static_cast<float>(level - 1) / static_cast<float>(maxUpgrade - 1);
}

float IdleSceneSave::GetAwayTime() const {
  double seconds = (EconomyUtcNow() - AsUtc(LastVisit)).TotalSeconds();
  if (seconds <= 0) return 0;
  return static_cast<float>(std::trunc(seconds));
}

float IdleSceneSave::GetRemaingTime(int maxAwayBonusTime) const {
  float remaining = static_cast<float>(maxAwayBonusTime) - GetAwayTime();
  return remaining > 0 ? remaining : 0;
}

void IdleSceneSave::WriteMembers(JsonWriter& w) const {
  w.Key("upgradesLevel");
  if (upgradesLevel) {
    w.BeginArray();
    for (int level : *upgradesLevel) w.Int(level);
    w.EndArray();
  } else {
    w.Null();
  }
  w.Key("currencyBalance");
  w.Huge(currencyBalance);
  w.Key("LastVisit");
  w.Date(LastVisit);
  w.Key("RemainingMultiplier");
  w.Float(RemainingMultiplier);
  w.Key("baseNominalGain");
  w.Huge(baseNominalGain);
  w.Key("baseActualGain");
  w.Huge(baseActualGain);
}

void IdleSceneSave::WriteJson(JsonWriter& writer) const {
  writer.BeginObject();
  WriteMembers(writer);
  writer.EndObject();
}

void IdleSceneSave::ReadJson(const nlohmann::json& o) {
  using namespace json_read;
  IntArray(o, "upgradesLevel", upgradesLevel);
  Huge(o, "currencyBalance", currencyBalance);
  Date(o, "LastVisit", LastVisit);
  Float(o, "RemainingMultiplier", RemainingMultiplier);
  Huge(o, "baseNominalGain", baseNominalGain);
  Huge(o, "baseActualGain", baseActualGain);
}

void IdleSceneSave::ClampToRanges(const std::string& prefix) {
  using namespace save_ranges;
  if (upgradesLevel) {
    for (size_t i = 0; i < upgradesLevel->size(); ++i)
      ClampInt(prefix + ".upgradesLevel[" + std::to_string(i) + "]", (*upgradesLevel)[i], 1,
               kMaxLevel);
  }
  ClampAmount(prefix + ".currencyBalance", currencyBalance);
  ClampFloat(prefix + ".RemainingMultiplier", RemainingMultiplier, 0,
             std::numeric_limits<float>::max());
  ClampAmount(prefix + ".baseNominalGain", baseNominalGain);
  ClampAmount(prefix + ".baseActualGain", baseActualGain);
}

bool IdleSceneSave::operator==(const IdleSceneSave& o) const {
  auto same = [](const HugeNumber& a, const HugeNumber& b) {
    return a.mantis == b.mantis && a.exponent == b.exponent;
  };
  return upgradesLevel == o.upgradesLevel && same(currencyBalance, o.currencyBalance) &&
         LastVisit == o.LastVisit && LastVisit.Kind() == o.LastVisit.Kind() &&
         RemainingMultiplier == o.RemainingMultiplier && same(baseNominalGain, o.baseNominalGain) &&
         same(baseActualGain, o.baseActualGain);
}
