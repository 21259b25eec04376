/*
 * Turns elapsed game time into whole rows and pays them through the economy manager, with the rate
 * and reward read afresh from the current upgrade ratios on each update.
 */
#include "game/stand_in_gain_source.h"

#include "economy/game_time.h"
#include "economy/idle_manager_base.h"

double StandInGainSource::RowsPerSecond() const {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleSceneSave* save = manager ? manager->CurrentSceneSave() : nullptr;
  if (save == nullptr) return 0;
  double speed = SpeedMultiplier.GetValue(manager->GetUpgradeRatio(0));
  double thickness = Thickness.GetValue(manager->GetUpgradeRatio(1));
  return speed * thickness / RowSeconds;
}

void StandInGainSource::Update() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  double now = GameTime::Instance().Time();
  // The negative start value marks the first call, which pays nothing. Time passed without a
  // manager or save is dropped, not paid later.
  if (lastTime_ < 0) lastTime_ = now;
  double elapsed = now - lastTime_;
  lastTime_ = now;
  if (manager == nullptr || !IdleManagerBase::IsGameInitialized()) return;
  IdleSceneSave* save = manager->CurrentSceneSave();
  if (save == nullptr) return;
  progress_ += elapsed * RowsPerSecond();
  if (progress_ < 1) return;
  HugeNumber reward(static_cast<double>(Gains.GetValue(manager->GetUpgradeRatio(2))));
  // Rows finished in one frame are paid together, as one popping text would show them.
  double rows = static_cast<double>(static_cast<long long>(progress_));
  // Progress 2.3 pays 2 rows and keeps 0.3 for the next call.
  progress_ -= rows;
  manager->GainCurrency(reward * HugeNumber(rows), -1, HeadPosition, 1, false);
}
