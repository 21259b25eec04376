/*
 * Gives the popups their economy, either an installed implementation or an adapter that forwards
 * to the running game manager. The adapter keeps no game state: each call reads or changes the
 * manager and its save directly, with fallback values where there is no save.
 * RewardEconomy::Instance() makes the choice on every call and rebuilds the adapter when the
 * manager changes.
 */
#include "ui/reward_economy.h"

#include "economy/idle_manager_base.h"
#include "economy/port_slot.h"

#include <algorithm>

namespace {

// The popups' view of the running manager.
class ManagerRewardEconomy final : public RewardEconomy {
 public:
  explicit ManagerRewardEconomy(IdleManagerBase& m) : m_(m) {}

  // Copies field by field, some values coming from the nested EconomySettings. A field added to
  // RewardSettings but not here would silently keep the default written in the struct.
  RewardSettings Settings() const override {
    RewardSettings s;
    s.UseHCInPopUpBonus = m_.UseHCInPopUpBonus;
    s.PopUpBonusHCCost = m_.PopUpBonusHCCost;
    s.MultiplierValue = m_.MultiplierValue;
    s.WelcomeBackMessage = m_.WelcomeBackMessage;
    s.MoreTimeMessage = m_.MoreTimeMessage;
    s.AwayBonusHCPrice = m_.AwayBonusHCPrice;
    s.TimePopUpThreshold = m_.TimePopUpThreshold;
    s.WelcomeBackPopUpPicto = m_.WelcomeBackPopUpPicto;
    s.HardCurrencyIcon = m_.HardCurrencyIcon;
    s.MultiplyBonusBeforeLevel = m_.EconomySettings.MultiplyBonusBeforeLevel;
    s.StartGameBonusMultiplier = m_.EconomySettings.StartGameBonusMultiplier;
    s.MinBonus = m_.EconomySettings.MinBonus;
    s.UseTimeAsXP = m_.UseTimeAsXP;
    s.MaxSecondsAway = m_.MaxSecondsAway;
    return s;
  }
  void GainCurrency(HugeNumber amount) override { m_.GainReward(amount); }
  void GainHardCurrency(int64_t amount, const std::string& source) override {
    m_.GainHardCurrency(amount, source);
  }
  void SpendHardCurrency(int64_t amount, const std::string& itemID) override {
    m_.SpendHardCurrency(amount, itemID);
  }
  int64_t HardCurrencyBalance() const override {
    IdleGameSaveBase* save = m_.GetSave();
    return save ? save->HardCurrencyBalance : 0;
  }
  void SaveGame() override { m_.SaveGame(); }
  void SelectionHaptic() override { m_.TriggerHaptics(HapticType::SelectionChange); }
  // Without a save the factor is 1, so multiplying by it changes nothing.
  float PrestigeMultiplier() const override {
    IdleGameSaveBase* save = m_.GetSave();
    return save ? save->PrestigeMultiplier : 1.0f;
  }
  int Level() const override {
    IdleGameSaveBase* save = m_.GetSave();
    return save ? save->Level : 1;
  }
  bool IsTutorialRunning() const override { return m_.IsTutorialRunning(); }
  // Writes to the save and the scene directly instead of going through GainReward(). The two
  // additions are independent: with UseTimeAsXP the experience is left alone but the cash is still
  // added.
  void AddFastForwardGain(HugeNumber amount) override {
    IdleGameSaveBase* save = m_.GetSave();
    if (save != nullptr && !m_.UseTimeAsXP) save->Xp += amount;
    if (IdleSceneSave* scene = m_.CurrentSceneSave()) scene->currencyBalance += amount;
  }
  bool TryShowingRating() override { return m_.TryShowingRating(); }
  bool TryOpenDailyRewardBonus() override { return m_.TryOpenDailyRewardBonus(); }
  // The notification question belongs to the notification component, which asks nothing yet.
  bool TryAskPushNotifications() override { return false; }
  float OpenHours() const override {
    IdleGameSaveBase* save = m_.GetSave();
    return save ? save->OpenHours : 2.0f;
  }
  void SetOpenHours(float hours) override {
    if (IdleGameSaveBase* save = m_.GetSave()) save->OpenHours = hours;
  }
  float GetNextOpenHours(float openHours) override { return m_.GetNextOpenHours(openHours); }
  int64_t GetNextOpenHoursPrice(float openHours) override {
    return m_.GetNextOpenHoursPrice(openHours);
  }
  void CelebrateAwayTimeExtended() override { m_.CelebrateAwayTimeExtended(); }
  // Fractions of a second are dropped before the cap: with a limit of 3600, 75.9 gives 75 and 5000
  // gives 3600. No current scene counts as no time away.
  int AwaySeconds() const override {
    IdleSceneSave* scene = m_.CurrentSceneSave();
    if (scene == nullptr) return 0;
    return std::min(static_cast<int>(scene->GetAwayTime()), m_.MaxSecondsAway);
  }
  Picture CurrencyIcon() const override {
    IdleScene* scene = m_.CurrentScene();
    return scene ? scene->CurrencyIcon : Picture();
  }

 private:
  // Not owned; the adapter is usable only as long as this manager exists.
  IdleManagerBase& m_;
};

}  // namespace

RewardEconomy* RewardEconomy::Instance() {
  // An installed economy wins even while a manager is running, and the adapter is then neither
  // built nor touched.
  if (RewardEconomy* installed = PortSlot<RewardEconomy>::Get()) return installed;
  static IdleManagerBase* adapted = nullptr;
  static std::unique_ptr<ManagerRewardEconomy> adapter;
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr) return nullptr;
  if (manager != adapted) {
    // Replacing the adapter destroys the previous one, so a pointer obtained earlier dangles after
    // a manager change. Call Instance() at each use rather than storing its result.
    adapter = std::make_unique<ManagerRewardEconomy>(*manager);
    adapted = manager;
  }
  return adapter.get();
}

void RewardEconomy::SetInstance(RewardEconomy* economy) {
  PortSlot<RewardEconomy>::Set(economy);
}
void RewardEconomy::Clear(RewardEconomy* economy) {
  PortSlot<RewardEconomy>::Clear(economy);
}
