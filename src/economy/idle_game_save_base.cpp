/*
 * Implements the part of the save that does not depend on the scene type: two timed multipliers,
 * the permanent bonuses, JSON, range limits and comparison. A multiplier is stored as a start date
 * and a length in minutes, and whether it runs is worked out against the clock on each query, so
 * nothing has to tick. Permanent bonuses mirror four fields in a list whose values only rise:
 * RefreshPermanentBonuses copies fields to the list, RestorePermanentBonusFields copies them back.
 */
#include "economy/idle_game_save_base.h"

#include "economy/save_fields.h"
#include "economy/save_ranges.h"
#include "platform/clock.h"

#include <cmath>
#include <limits>

base::DateTime EconomyUtcNow() {
  return platform::Clock::Instance().UtcNow();
}

base::DateTime AsUtc(const base::DateTime& date) {
  // Only a Local value has its clock reading shifted; any other kind keeps its reading and is just
  // labelled UTC.
  if (date.Kind() == base::DateTimeKind::Local) return date.ToUniversalTime();
  return date.WithKind(base::DateTimeKind::Utc);
}

base::DateTime SaturatingAddSeconds(const base::DateTime& date, double seconds) {
  // NaN would fail both range tests below and reach the integer cast, which is undefined for it.
  if (std::isnan(seconds)) return date;
  // Summed as double so that a huge duration cannot overflow int64. Above 2^53 a double cannot
  // hold each tick, so the result may be a few ticks off.
  const double ticks = static_cast<double>(date.Ticks()) +
                       seconds * static_cast<double>(base::TimeSpan::kTicksPerSecond);
  if (ticks <= 0) return base::DateTime(0, date.Kind());
  // Both limits are tested before the cast, because converting an out-of-range double to int64_t
  // is undefined.
  if (ticks >= static_cast<double>(base::DateTime::kMaxTicks))
    return base::DateTime(base::DateTime::kMaxTicks, date.Kind());
  return base::DateTime(static_cast<int64_t>(ticks), date.Kind());
}

namespace {

// A start after now (a clock set back, an edited save) counts as no multiplier running.
bool MultiplierOn(const base::DateTime& start, float durationMinutes) {
  base::DateTime now = EconomyUtcNow();
  base::DateTime from = AsUtc(start);
  // The end is inclusive: a 30-minute multiplier started at 12:00 is still on at exactly 12:30.
  return from <= now && (now - from).TotalMinutes() <= durationMinutes;
}

base::TimeSpan Remaining(const base::DateTime& start, float durationMinutes) {
  base::DateTime now = EconomyUtcNow();
  base::DateTime from = AsUtc(start);
  // Agrees with MultiplierOn on a future start; without this, the result would exceed the full
  // duration.
  if (from > now) return base::TimeSpan::Zero();
  base::DateTime end = SaturatingAddSeconds(from, static_cast<double>(durationMinutes) * 60);
  if (now > end) return base::TimeSpan::Zero();
  return end - now;
}

}  // namespace

// The other members take their in-class initial values. A later ReadJson replaces these two if the
// file holds them.
IdleGameSaveBase::IdleGameSaveBase(int64_t baseDiamonds)
    : HardCurrencyBalance(baseDiamonds), InstallTime(EconomyUtcNow()) {}

bool IdleGameSaveBase::IsMultiplierOn() const {
  return MultiplierOn(MultiplierStart, MultiplierDuration);
}

base::TimeSpan IdleGameSaveBase::RemainingMultiplierTime() const {
  return Remaining(MultiplierStart, MultiplierDuration);
}

void IdleGameSaveBase::AddMultiplierTime(float minutes) {
  if (IsMultiplierOn()) {
    // The start stays put: 30 minutes begun 10 minutes ago plus 15 makes 45 from the same start,
    // so 35 remain.
    MultiplierDuration += minutes;
  } else {
    // The start must move too, or the time since the old start would count against the new
    // minutes.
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

// Same rule as AddMultiplierTime on its own pair of fields, so the two multipliers run
// independently.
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
      // An equal or lower value, or NaN, leaves both the entry and the dirty flag alone.
      if (value > bonus.value) {
        bonus.value = value;
        PermanentSaveIsDirty = true;
      }
      return;
    }
  }
  // A new id is stored whatever its value, even 0, and sets the dirty flag.
  PermanentBonuses.emplace_back(id, value);
  PermanentSaveIsDirty = true;
}

float IdleGameSaveBase::GetPermanentBonusValue(const std::string& id) const {
  // The first match wins, as in SetPermanentBonus, so if a file holds duplicate names the later
  // ones have no effect.
  for (const PermanentBonus& bonus : PermanentBonuses) {
    if (bonus.name == id) return bonus.value;
  }
  return 0;
}

void IdleGameSaveBase::RefreshPermanentBonuses() {
  // Stored inverted because values only rise: once 1 is recorded, a later refresh with ShowAds
  // true cannot undo it.
  SetPermanentBonus("NoIVs", ShowAds ? 0.0f : 1.0f);
  SetPermanentBonus("OpenHours", OpenHours);
  SetPermanentBonus("Prestige", PrestigeMultiplier);
  SetPermanentBonus("PrestigeCount", static_cast<float>(PrestigeCount));
}

void IdleGameSaveBase::RestorePermanentBonusFields() {
  // A missing entry reads as 0, which leaves ads on.
  ShowAds = GetPermanentBonusValue("NoIVs") < 0.5f;
  OpenHours = GetPermanentBonusValue("OpenHours");
  PrestigeMultiplier = GetPermanentBonusValue("Prestige");
  // Rounds before the cast, which would truncate: 2.9999 becomes 3, not 2.
  PrestigeCount = static_cast<int>(std::nearbyint(GetPermanentBonusValue("PrestigeCount")));
}

void IdleGameSaveBase::WriteJson(JsonWriter& writer) const {
  writer.BeginObject();
  // Kept separate from WriteJson so that IdleGameSave can add its scenes inside the same object.
  // The count below is not in Fields, so it is written by hand.
  WriteBaseMembers(writer);
  writer.Key("UnlockedScenesCount");
  writer.Int(UnlockedScenesCount());
  writer.EndObject();
}

void IdleGameSaveBase::WriteBaseMembers(JsonWriter& w) const {
  save_fields::WriteMembers<IdleGameSaveBase>(w, *this);
}

void IdleGameSaveBase::ReadJson(const nlohmann::json& o) {
  save_fields::ReadMembers<IdleGameSaveBase>(o, *this);
}

void IdleGameSaveBase::ClampToRanges() {
  using namespace save_ranges;
  const float kMaxFloat = std::numeric_limits<float>::max();
  ClampInt("Level", Level, 1, kMaxLevel);
  ClampAmount("Xp", Xp);
  // The upper bound is the type's own maximum, so only a negative balance is changed.
  ClampLong("HardCurrencyBalance", HardCurrencyBalance, 0, std::numeric_limits<int64_t>::max());
  ClampFloat("MultiplierDuration", MultiplierDuration, 0, kMaxDurationMinutes);
  ClampFloat("XPMultiplierDuration", XPMultiplierDuration, 0, kMaxDurationMinutes);
  ClampInt("PrestigeCount", PrestigeCount, 0, kMaxCount);
  ClampFloat("PrestigeMultiplier", PrestigeMultiplier, 1, kMaxFloat);
  // The lower bound is -1 because a new save starts with that value here and in LastTutoPassed.
  ClampInt("CurrentTutorial", CurrentTutorial, -1, kMaxCount);
  ClampInt("LastTutoPassed", LastTutoPassed, -1, kMaxCount);
  ClampInt("CurrentTutorialStep", CurrentTutorialStep, 0, kMaxCount);
  ClampFloat("OpenHours", OpenHours, 0, kMaxOpenHours);
  // The index in the name lets a warning point to the exact entry.
  for (size_t i = 0; i < PermanentBonuses.size(); ++i)
    ClampFloat("PermanentBonuses[" + std::to_string(i) + "].value", PermanentBonuses[i].value, 0,
               kMaxFloat);
}

namespace {
bool SameDate(const base::DateTime& a, const base::DateTime& b) {
  // Kind is compared too, so the same reading labelled UTC and Local counts as different.
  return a == b && a.Kind() == b.Kind();
}
bool SameHuge(const HugeNumber& a, const HugeNumber& b) {
  // Compares the stored parts exactly, with no tolerance.
  return a.mantis == b.mantis && a.exponent == b.exponent;
}
}  // namespace

// Unlike the JSON methods, this does not go through Fields, so a new member must be added here by
// hand. Floats are compared exactly, so a save holding NaN in one is not equal even to itself.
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
