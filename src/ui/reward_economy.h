// What the popups and buttons of the interface ask of the game manager: pay cash and diamonds,
// spend diamonds, save, read the prestige factor and the popup settings, and the steps that may
// follow a reward (rating question, daily reward, notification question).
//
// The popups talk to this small interface instead of the whole manager so the reward rules can
// be exercised against a scripted economy. Instance() is the installed implementation, or
// else an adapter over the running IdleManagerBase, or null when there is no manager (then the
// popups pay nothing and chains stop). Main thread only.
#pragma once

#include "bignum/huge_number.h"
#include "economy/picture.h"

#include <cstdint>
#include <string>

// The manager's settings the popups read, taken afresh at every use.
struct RewardSettings {
  bool UseHCInPopUpBonus = false;
  int PopUpBonusHCCost = 5;
  int MultiplierValue = 3;
  std::string WelcomeBackMessage = "During your absence you won :";
  std::string MoreTimeMessage = "You have been away for: {0}\nmaximum away gain: {1}h";
  int AwayBonusHCPrice = 25;
  int TimePopUpThreshold = 5;
  Picture WelcomeBackPopUpPicto;
  Picture HardCurrencyIcon;
  int MultiplyBonusBeforeLevel = -1;
  float StartGameBonusMultiplier = 2;
  int64_t MinBonus = 50;
  bool UseTimeAsXP = false;
  int MaxSecondsAway = 3600;
};

class RewardEconomy {
 public:
  virtual ~RewardEconomy() = default;

  // The installed economy, else the adapter over the running manager, else null.
  static RewardEconomy* Instance();
  static void SetInstance(RewardEconomy* economy);
  static void Clear(RewardEconomy* economy);

  virtual RewardSettings Settings() const = 0;
  // Cash to the current scene from a popup. Popup amounts come from measured gain rates, which
  // already carry prestige and the x2 multiplier where it ran: the amount is paid as shown.
  virtual void GainCurrency(HugeNumber amount) = 0;
  virtual void GainHardCurrency(int64_t amount, const std::string& source) = 0;
  virtual void SpendHardCurrency(int64_t amount, const std::string& itemID) = 0;
  virtual int64_t HardCurrencyBalance() const = 0;
  virtual void SaveGame() = 0;
  // The light "selection change" feedback, as the player's haptics setting allows.
  virtual void SelectionHaptic() = 0;
  virtual float PrestigeMultiplier() const = 0;
  virtual int Level() const = 0;
  virtual bool IsTutorialRunning() const = 0;
  // A fast-forward's gain: straight onto the experience (unless it comes from time) and the
  // current scene's cash, without multipliers (the gain already carries them).
  virtual void AddFastForwardGain(HugeNumber amount) = 0;

  // After a reward. Each answers whether it opened something.
  virtual bool TryShowingRating() = 0;
  virtual bool TryOpenDailyRewardBonus() = 0;
  virtual bool TryAskPushNotifications() = 0;

  // Away time of the welcome-back popup.
  virtual float OpenHours() const = 0;
  virtual void SetOpenHours(float hours) = 0;
  virtual float GetNextOpenHours(float openHours) = 0;
  virtual int64_t GetNextOpenHoursPrice(float openHours) = 0;
  virtual void CelebrateAwayTimeExtended() = 0;
  // Whole seconds since the current scene's last visit, capped at the away-time limit.
  virtual int AwaySeconds() const = 0;
  // The current scene's currency picture.
  virtual Picture CurrencyIcon() const = 0;
};
