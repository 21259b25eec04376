#include "economy/idle_game_save_base.h"

#include "economy/idle_manager_base.h"
#include "economy/save_ranges.h"
#include "platform/clock.h"

#include <cmath>
#include <limits>

base::DateTime EconomyUtcNow() {
  return platform::Clock::Instance().UtcNow();
}

base::DateTime AsUtc(const base::DateTime& date) {
  if (date.Kind() == base::DateTimeKind::Local) return date.ToUniversalTime();
  return date.WithKind(base::DateTimeKind::Utc);
}

base::DateTime SaturatingAddSeconds(const base::DateTime& date, double seconds) {
  if (std::isnan(seconds)) return date;
  const double ticks = static_cast<double>(date.Ticks()) +
                       seconds * static_cast<double>(base::TimeSpan::kTicksPerSecond);
  if (ticks <= 0) return base::DateTime(0, date.Kind());
  if (ticks >= static_cast<double>(base::DateTime::kMaxTicks))
    return base::DateTime(base::DateTime::kMaxTicks, date.Kind());
  return base::DateTime(static_cast<int64_t>(ticks), date.Kind());
}

namespace {

int64_t BaseDiamonds() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return manager != nullptr ? manager->EconomySettings.HardCurrencyBaseAmount : 30;
}

// A start after now (a clock set back, an edited save) counts as no multiplier running.
bool MultiplierOn(const base::DateTime& start, float durationMinutes) {
  base::DateTime now = EconomyUtcNow();
  base::DateTime from = AsUtc(start);
  return from <= now && (now - from).TotalMinutes() <= durationMinutes;
}

base::TimeSpan Remaining(const base::DateTime& start, float durationMinutes) {
  base::DateTime now = EconomyUtcNow();
  base::DateTime from = AsUtc(start);
  if (from > now) return base::TimeSpan::Zero();
  base::DateTime end = SaturatingAddSeconds(from, static_cast<double>(durationMinutes) * 60);
  if (now > end) return base::TimeSpan::Zero();
  return end - now;
}

}  // namespace

IdleGameSaveBase::IdleGameSaveBase()
    : HardCurrencyBalance(BaseDiamonds()), InstallTime(EconomyUtcNow()) {}

bool IdleGameSaveBase::IsMultiplierOn() const {
  return MultiplierOn(MultiplierStart, MultiplierDuration);
}

base::TimeSpan IdleGameSaveBase::RemainingMultiplierTime() const {
  return Remaining(MultiplierStart, MultiplierDuration);
}

void IdleGameSaveBase::AddMultiplierTime(float minutes) {
  if (IsMultiplierOn()) {
    MultiplierDuration += minutes;
  } else {
    MultiplierStart = EconomyUtcNow();
    MultiplierDuration = minutes;
  }
}

bool IdleGameSaveBase::IsXPMultiplierOn() const {
  return MultiplierOn(XPMultiplierStart, XPMultiplierDuration);
}

base::TimeSpan IdleGameSaveBase::RemainingXPMultiplierTime() const {
  return Remaining(XPMultiplierStart, XPMultiplierDuration);
}

void IdleGameSaveBase::AddXPMultiplierTime(float minutes) {
  if (IsXPMultiplierOn()) {
    XPMultiplierDuration += minutes;
  } else {
    XPMultiplierStart = EconomyUtcNow();
    XPMultiplierDuration = minutes;
  }
}

void IdleGameSaveBase::SetPermanentBonus(const std::string& id, float value) {
  for (PermanentBonus& bonus : PermanentBonuses) {
    if (bonus.name == id) {
      if (value > bonus.value) {
        bonus.value = value;
        PermanentSaveIsDirty = true;
      }
      return;
    }
  }
  PermanentBonuses.emplace_back(id, value);
  PermanentSaveIsDirty = true;
}

float IdleGameSaveBase::GetPermanentBonusValue(const std::string& id) const {
  for (const PermanentBonus& bonus : PermanentBonuses) {
    if (bonus.name == id) return bonus.value;
  }
  return 0;
}

void IdleGameSaveBase::RefreshPermanentBonuses() {
  SetPermanentBonus("NoIVs", ShowAds ? 0.0f : 1.0f);
  SetPermanentBonus("OpenHours", OpenHours);
  SetPermanentBonus("Prestige", PrestigeMultiplier);
  SetPermanentBonus("PrestigeCount", static_cast<float>(PrestigeCount));
}

void IdleGameSaveBase::RestorePermanentBonusFields() {
  ShowAds = GetPermanentBonusValue("NoIVs") < 0.5f;
  OpenHours = GetPermanentBonusValue("OpenHours");
  PrestigeMultiplier = GetPermanentBonusValue("Prestige");
  PrestigeCount = static_cast<int>(std::nearbyint(GetPermanentBonusValue("PrestigeCount")));
}

void IdleGameSaveBase::WriteJson(JsonWriter& writer) const {
  writer.BeginObject();
  WriteBaseMembers(writer);
  writer.Key("UnlockedScenesCount");
  writer.Int(UnlockedScenesCount());
  writer.EndObject();
}

void IdleGameSaveBase::WriteBaseMembers(JsonWriter& w) const {
  w.Key("Level");
  w.Int(Level);
  w.Key("Xp");
  w.Huge(Xp);
  w.Key("HardCurrencyBalance");
  w.Int(HardCurrencyBalance);
  w.Key("MultiplierStart");
  w.Date(MultiplierStart);
  w.Key("MultiplierDuration");
  w.Float(MultiplierDuration);
  w.Key("XPMultiplierStart");
  w.Date(XPMultiplierStart);
  w.Key("XPMultiplierDuration");
  w.Float(XPMultiplierDuration);
  w.Key("LastClaimHardCurrencyDate");
  w.Date(LastClaimHardCurrencyDate);
  w.Key("FirstDayCollectLogInBonus");
  w.Date(FirstDayCollectLogInBonus);
  w.Key("LastCollectLogInBonus");
  w.Date(LastCollectLogInBonus);
  w.Key("LastTimeHCBonusClaimed");
  w.Date(LastTimeHCBonusClaimed);
  w.Key("SoundActive");
  w.Bool(SoundActive);
  w.Key("HapticsActive");
  w.Bool(HapticsActive);
  w.Key("LastReviewTime");
  w.Date(LastReviewTime);
  w.Key("InstallTime");
  w.Date(InstallTime);
  w.Key("InstalledInternetTime");
  w.Date(InstalledInternetTime);
  w.Key("LastReviewedVersion");
  w.String(LastReviewedVersion);
  w.Key("PrestigeCount");
  w.Int(PrestigeCount);
  w.Key("PrestigeMultiplier");
  w.Float(PrestigeMultiplier);
  w.Key("prestigeBoughtWithHCThisRun");
  w.Bool(prestigeBoughtWithHCThisRun);
  w.Key("CurrentTutorial");
  w.Int(CurrentTutorial);
  w.Key("LastTutoPassed");
  w.Int(LastTutoPassed);
  w.Key("CurrentTutorialStep");
  w.Int(CurrentTutorialStep);
  w.Key("TutoPassed");
  w.BeginArray();
  for (int index : TutoPassed) w.Int(index);
  w.EndArray();
  w.Key("ShowAds");
  w.Bool(ShowAds);
  w.Key("NextLevelUnlockedWithAds");
  w.Bool(NextLevelUnlockedWithAds);
  w.Key("ABTestPanel");
  w.String(ABTestPanel);
  w.Key("joinedABTestPanel");
  w.String(joinedABTestPanel);
  w.Key("OpenHours");
  w.Float(OpenHours);
  w.Key("FBIDSignedIn");
  w.Bool(FBIDSignedIn);
  w.Key("FBID");
  w.String(FBID);
  w.Key("FBName");
  w.String(FBName);
  w.Key("PermanentBonuses");
  w.BeginArray();
  for (const PermanentBonus& bonus : PermanentBonuses) {
    w.BeginObject();
    w.Key("name");
    w.String(bonus.name);
    w.Key("value");
    w.Float(bonus.value);
    w.EndObject();
  }
  w.EndArray();
  w.Key("PermanentSaveIsDirty");
  w.Bool(PermanentSaveIsDirty);
  w.Key("ServiceUserID");
  w.String(ServiceUserID);
}

void IdleGameSaveBase::ReadJson(const nlohmann::json& o) {
  using namespace json_read;
  Int(o, "Level", Level);
  Huge(o, "Xp", Xp);
  Long(o, "HardCurrencyBalance", HardCurrencyBalance);
  Date(o, "MultiplierStart", MultiplierStart);
  Float(o, "MultiplierDuration", MultiplierDuration);
  Date(o, "XPMultiplierStart", XPMultiplierStart);
  Float(o, "XPMultiplierDuration", XPMultiplierDuration);
  Date(o, "LastClaimHardCurrencyDate", LastClaimHardCurrencyDate);
  Date(o, "FirstDayCollectLogInBonus", FirstDayCollectLogInBonus);
  Date(o, "LastCollectLogInBonus", LastCollectLogInBonus);
  Date(o, "LastTimeHCBonusClaimed", LastTimeHCBonusClaimed);
  Bool(o, "SoundActive", SoundActive);
  Bool(o, "HapticsActive", HapticsActive);
  Date(o, "LastReviewTime", LastReviewTime);
  Date(o, "InstallTime", InstallTime);
  Date(o, "InstalledInternetTime", InstalledInternetTime);
  String(o, "LastReviewedVersion", LastReviewedVersion);
  Int(o, "PrestigeCount", PrestigeCount);
  Float(o, "PrestigeMultiplier", PrestigeMultiplier);
  Bool(o, "prestigeBoughtWithHCThisRun", prestigeBoughtWithHCThisRun);
  Int(o, "CurrentTutorial", CurrentTutorial);
  Int(o, "LastTutoPassed", LastTutoPassed);
  Int(o, "CurrentTutorialStep", CurrentTutorialStep);
  IntSet(o, "TutoPassed", TutoPassed);
  Bool(o, "ShowAds", ShowAds);
  Bool(o, "NextLevelUnlockedWithAds", NextLevelUnlockedWithAds);
  String(o, "ABTestPanel", ABTestPanel);
  String(o, "joinedABTestPanel", joinedABTestPanel);
  Float(o, "OpenHours", OpenHours);
  Bool(o, "FBIDSignedIn", FBIDSignedIn);
  String(o, "FBID", FBID);
  String(o, "FBName", FBName);
  if (const nlohmann::json* list = ObjectArray(o, "PermanentBonuses")) {
    for (const nlohmann::json& item : *list) {
      PermanentBonus bonus;
      String(item, "name", bonus.name);
      Float(item, "value", bonus.value);
      PermanentBonuses.push_back(std::move(bonus));
    }
  }
  Bool(o, "PermanentSaveIsDirty", PermanentSaveIsDirty);
  String(o, "ServiceUserID", ServiceUserID);
}

void IdleGameSaveBase::ClampToRanges() {
  using namespace save_ranges;
  const float kMaxFloat = std::numeric_limits<float>::max();
  ClampInt("Level", Level, 1, kMaxLevel);
  ClampAmount("Xp", Xp);
  ClampLong("HardCurrencyBalance", HardCurrencyBalance, 0, std::numeric_limits<int64_t>::max());
  ClampFloat("MultiplierDuration", MultiplierDuration, 0, kMaxDurationMinutes);
  ClampFloat("XPMultiplierDuration", XPMultiplierDuration, 0, kMaxDurationMinutes);
  ClampInt("PrestigeCount", PrestigeCount, 0, kMaxCount);
  ClampFloat("PrestigeMultiplier", PrestigeMultiplier, 1, kMaxFloat);
  ClampInt("CurrentTutorial", CurrentTutorial, -1, kMaxCount);
  ClampInt("LastTutoPassed", LastTutoPassed, -1, kMaxCount);
  ClampInt("CurrentTutorialStep", CurrentTutorialStep, 0, kMaxCount);
  ClampFloat("OpenHours", OpenHours, 0, kMaxOpenHours);
  for (size_t i = 0; i < PermanentBonuses.size(); ++i)
    ClampFloat("PermanentBonuses[" + std::to_string(i) + "].value", PermanentBonuses[i].value, 0,
               kMaxFloat);
}

namespace {
bool SameDate(const base::DateTime& a, const base::DateTime& b) {
  return a == b && a.Kind() == b.Kind();
}
bool SameHuge(const HugeNumber& a, const HugeNumber& b) {
  return a.mantis == b.mantis && a.exponent == b.exponent;
}
}  // namespace

bool IdleGameSaveBase::SameBaseAs(const IdleGameSaveBase& o) const {
  return Level == o.Level && SameHuge(Xp, o.Xp) && HardCurrencyBalance == o.HardCurrencyBalance &&
         SameDate(MultiplierStart, o.MultiplierStart) &&
         MultiplierDuration == o.MultiplierDuration &&
         SameDate(XPMultiplierStart, o.XPMultiplierStart) &&
         XPMultiplierDuration == o.XPMultiplierDuration &&
         SameDate(LastClaimHardCurrencyDate, o.LastClaimHardCurrencyDate) &&
         SameDate(FirstDayCollectLogInBonus, o.FirstDayCollectLogInBonus) &&
         SameDate(LastCollectLogInBonus, o.LastCollectLogInBonus) &&
         SameDate(LastTimeHCBonusClaimed, o.LastTimeHCBonusClaimed) &&
         SoundActive == o.SoundActive && HapticsActive == o.HapticsActive &&
         SameDate(LastReviewTime, o.LastReviewTime) && SameDate(InstallTime, o.InstallTime) &&
         SameDate(InstalledInternetTime, o.InstalledInternetTime) &&
         LastReviewedVersion == o.LastReviewedVersion && PrestigeCount == o.PrestigeCount &&
         PrestigeMultiplier == o.PrestigeMultiplier &&
         prestigeBoughtWithHCThisRun == o.prestigeBoughtWithHCThisRun &&
         CurrentTutorial == o.CurrentTutorial && LastTutoPassed == o.LastTutoPassed &&
         CurrentTutorialStep == o.CurrentTutorialStep && TutoPassed == o.TutoPassed &&
         ShowAds == o.ShowAds && NextLevelUnlockedWithAds == o.NextLevelUnlockedWithAds &&
         ABTestPanel == o.ABTestPanel && joinedABTestPanel == o.joinedABTestPanel &&
         OpenHours == o.OpenHours && FBIDSignedIn == o.FBIDSignedIn && FBID == o.FBID &&
         FBName == o.FBName && PermanentBonuses == o.PermanentBonuses &&
         PermanentSaveIsDirty == o.PermanentSaveIsDirty && ServiceUserID == o.ServiceUserID;
}
