// The free-diamond lottery: a grid of face-down cards, one per entry of the economy's
// LotteryButtonsAmountHC, shuffled at every Show. The player turns one card, may watch a video
// to pick again (the new card replaces the prize, higher or lower), and collects the prize
// shown. Collecting pays once, stamps LastClaimHardCurrencyDate (trusted time, else the time
// cached when the lottery opened, else the device clock, so the cooldown always runs), saves,
// reschedules the notifications and closes.
//
// Before a card is turned the back key does nothing; with no cards at all (an empty list from
// the configuration) the collect button shows at once with prize 0, so the lottery can always
// be left. The cards follow the list: Show makes them anew when its size changed since Init.
//
// Shuffling draws from Random::Shared(), so tests script the permutation. Installed as the
// economy's LotteryPort while it lives. Main thread only.
#pragma once

#include "base/date_time.h"
#include "economy/game_ports.h"
#include "platform/engine/image.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/text.h"
#include "ui/ad_button.h"
#include "ui/lottery_button.h"
#include "ui/pop_up.h"

#include <functional>
#include <vector>

class PopUpLottery : public PopUp, public LotteryPort {
 public:
  std::vector<engine::Handle<LotteryButton>> _lotteryButtons;
  engine::Handle<LotteryButton> LotteryButtonPrefab;
  engine::Handle<engine::SceneObject> ScrollContent;
  engine::Handle<AdButton> RetryButton;
  engine::Handle<engine::SceneObject> OkButton;
  engine::Handle<engine::Text> DescriptionText;
  engine::Handle<engine::Text> InternetNeededText;
  engine::Handle<engine::Image> HCImage;
  engine::Handle<engine::Image> CashPrizeHCImage;
  engine::Handle<engine::SceneObject> CashPrizeLayout;
  engine::Handle<engine::Text> CashPrizeText;

  // The HUD's small diamond burst; unset: no effect.
  std::function<void(engine::SceneObject& at, int pieces)> PlayDiamondBurst;

  PopUpLottery();
  ~PopUpLottery() override;

  // Builds the popup (hidden) with its card template under [parent].
  static PopUpLottery* Create(engine::SceneObject& parent);

  void Init();
  void Show(base::DateTime cachedInternetTime) override;
  void OnButtonRetryClicked();
  void OnButtonOKClicked();
  void CloseWithBackButton() override;
  void ResetLottery();
  void Shuffle();
  void UpdateEventTriggerRemainingButtons(bool enable);
  void UpdateCrossGOButtons();
  void SetRewardAmountInCache(int amount);
  void ShowRetryOkButtons(bool show);
  void RefreshInternetStatus();

  bool AllButtonsAreOpened() const;
  int HighestReward() const;
  int RewardAmountInCache() const { return _rewardAmountInCache; }

  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void MakeCards();
  static const std::vector<int>& Amounts();

  int _rewardAmountInCache = 0;
  base::DateTime _cachedIT;
  bool _collected = true;  // nothing to collect until shown
};
