// The player's whole progress but the scenes: level, experience, diamonds, timers, settings,
// tutorial state and the permanent bonuses. IdleGameSave<T> adds the scene saves.
//
// A new save (the empty constructor) holds the new-save values; reading a file assigns only
// the members the file has, so an older file keeps new-save values for what it lacks.
// Dates: multiplier starts, review and install times are UTC; values taken from the trusted
// or the device's local clock are local-time values and are written with their offset.
#pragma once

#include "base/date_time.h"
#include "base/time_span.h"
#include "bignum/huge_number.h"
#include "economy/json_utils.h"
#include "economy/permanent_bonus.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

class IdleSceneSave;

class IdleGameSaveBase {
 public:
  static constexpr const char* DEFAULT_PANEL = "NotSet";

  int Level = 1;
  HugeNumber Xp;
  int64_t HardCurrencyBalance;  // the economy's HardCurrencyBaseAmount, given by the manager
  base::DateTime MultiplierStart;
  float MultiplierDuration = 0;  // minutes
  base::DateTime XPMultiplierStart;
  float XPMultiplierDuration = 0;  // minutes
  base::DateTime LastClaimHardCurrencyDate;
  base::DateTime FirstDayCollectLogInBonus;
  base::DateTime LastCollectLogInBonus;
  base::DateTime LastTimeHCBonusClaimed;
  bool SoundActive = true;
  bool HapticsActive = true;
  base::DateTime LastReviewTime;
  base::DateTime InstallTime;  // creation time (UTC)
  base::DateTime InstalledInternetTime;
  std::optional<std::string> LastReviewedVersion;
  int PrestigeCount = 0;
  float PrestigeMultiplier = 1;
  bool prestigeBoughtWithHCThisRun = false;
  int CurrentTutorial = -1;
  int LastTutoPassed = -1;
  int CurrentTutorialStep = 0;
  std::set<int> TutoPassed;
  bool ShowAds = true;
  bool NextLevelUnlockedWithAds = false;
  std::optional<std::string> ABTestPanel = std::string(DEFAULT_PANEL);
  std::optional<std::string> joinedABTestPanel = std::string(DEFAULT_PANEL);
  float OpenHours = 2;
  bool FBIDSignedIn = false;
  std::optional<std::string> FBID;
  std::optional<std::string> FBName;
  std::vector<PermanentBonus> PermanentBonuses;
  bool PermanentSaveIsDirty = false;
  std::optional<std::string> ServiceUserID;

  // A new save with [baseDiamonds] diamonds: the manager passes its economy's
  // HardCurrencyBaseAmount (30 is that setting's initial value).
  explicit IdleGameSaveBase(int64_t baseDiamonds = 30);
  virtual ~IdleGameSaveBase() = default;

  // This record's fields in declaration order: the save file's members and the script
  // binding's fields both come from this one list (economy/save_fields.h).
  template <class V>
  static void Fields(V&& field) {
    field("Level", &IdleGameSaveBase::Level);
    field("Xp", &IdleGameSaveBase::Xp);
    field("HardCurrencyBalance", &IdleGameSaveBase::HardCurrencyBalance);
    field("MultiplierStart", &IdleGameSaveBase::MultiplierStart);
    field("MultiplierDuration", &IdleGameSaveBase::MultiplierDuration);
    field("XPMultiplierStart", &IdleGameSaveBase::XPMultiplierStart);
    field("XPMultiplierDuration", &IdleGameSaveBase::XPMultiplierDuration);
    field("LastClaimHardCurrencyDate", &IdleGameSaveBase::LastClaimHardCurrencyDate);
    field("FirstDayCollectLogInBonus", &IdleGameSaveBase::FirstDayCollectLogInBonus);
    field("LastCollectLogInBonus", &IdleGameSaveBase::LastCollectLogInBonus);
    field("LastTimeHCBonusClaimed", &IdleGameSaveBase::LastTimeHCBonusClaimed);
    field("SoundActive", &IdleGameSaveBase::SoundActive);
    field("HapticsActive", &IdleGameSaveBase::HapticsActive);
    field("LastReviewTime", &IdleGameSaveBase::LastReviewTime);
    field("InstallTime", &IdleGameSaveBase::InstallTime);
    field("InstalledInternetTime", &IdleGameSaveBase::InstalledInternetTime);
    field("LastReviewedVersion", &IdleGameSaveBase::LastReviewedVersion);
    field("PrestigeCount", &IdleGameSaveBase::PrestigeCount);
    field("PrestigeMultiplier", &IdleGameSaveBase::PrestigeMultiplier);
    field("prestigeBoughtWithHCThisRun", &IdleGameSaveBase::prestigeBoughtWithHCThisRun);
    field("CurrentTutorial", &IdleGameSaveBase::CurrentTutorial);
    field("LastTutoPassed", &IdleGameSaveBase::LastTutoPassed);
    field("CurrentTutorialStep", &IdleGameSaveBase::CurrentTutorialStep);
    field("TutoPassed", &IdleGameSaveBase::TutoPassed);
    field("ShowAds", &IdleGameSaveBase::ShowAds);
    field("NextLevelUnlockedWithAds", &IdleGameSaveBase::NextLevelUnlockedWithAds);
    field("ABTestPanel", &IdleGameSaveBase::ABTestPanel);
    field("joinedABTestPanel", &IdleGameSaveBase::joinedABTestPanel);
    field("OpenHours", &IdleGameSaveBase::OpenHours);
    field("FBIDSignedIn", &IdleGameSaveBase::FBIDSignedIn);
    field("FBID", &IdleGameSaveBase::FBID);
    field("FBName", &IdleGameSaveBase::FBName);
    field("PermanentBonuses", &IdleGameSaveBase::PermanentBonuses);
    field("PermanentSaveIsDirty", &IdleGameSaveBase::PermanentSaveIsDirty);
    field("ServiceUserID", &IdleGameSaveBase::ServiceUserID);
  }

  // The scene save at [index]; with [create], entries are appended up to it first. Null when
  // absent (or index < 0).
  virtual IdleSceneSave* GetSceneSave(int index, bool create) = 0;
  virtual int UnlockedScenesCount() const = 0;

  // Cash multiplier: on while the minutes since MultiplierStart are at most MultiplierDuration.
  bool IsMultiplierOn() const;
  base::TimeSpan RemainingMultiplierTime() const;
  // Extends a running multiplier by [minutes], or starts one of [minutes] now.
  void AddMultiplierTime(float minutes);
  bool IsXPMultiplierOn() const;
  base::TimeSpan RemainingXPMultiplierTime() const;
  void AddXPMultiplierTime(float minutes);

  // The panel in use: ABTestPanel, or DEFAULT_PANEL when it is null or empty. Analytics reports
  // this as its "panel" parameter.
  std::string PanelOrDefault() const {
    return ABTestPanel && !ABTestPanel->empty() ? *ABTestPanel : std::string(DEFAULT_PANEL);
  }

  // Raises the bonus [id] to [value] (never lowers it); marks the save dirty on a change.
  void SetPermanentBonus(const std::string& id, float value);
  // The bonus [id], 0 when absent.
  float GetPermanentBonusValue(const std::string& id) const;
  // Stores the four mirrored fields as permanent bonuses.
  void RefreshPermanentBonuses();
  // Lifts the four mirrored fields to their permanent bonuses (the caller saves).
  void RestorePermanentBonusFields();

  virtual void WriteJson(JsonWriter& writer) const;
  virtual void ReadJson(const nlohmann::json& object);
  // Puts every number read from a file into its range (economy/save_ranges.h), with a warning
  // naming each member that was out of it.
  virtual void ClampToRanges();

  // Field-by-field equality of this class's members.
  bool SameBaseAs(const IdleGameSaveBase& other) const;

 protected:
  void WriteBaseMembers(JsonWriter& writer) const;
};

// UTC now of the platform clock (platform::Clock::Instance()).
base::DateTime EconomyUtcNow();
// [date] moved by [seconds], saturating at the ends of the date range instead of throwing: saved
// dates and durations come from files and must never stop the game. NaN moves nothing.
base::DateTime SaturatingAddSeconds(const base::DateTime& date, double seconds);
// [date] as a UTC instant whatever its kind (local values are converted, others taken as UTC).
base::DateTime AsUtc(const base::DateTime& date);
