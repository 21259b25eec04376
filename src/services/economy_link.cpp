/*
 * Forwards the services' questions to the game manager, and where a manager is needed but absent
 * gives a fixed answer or does nothing. The manager is looked up anew in each call and no pointer
 * is kept, so the answers follow a manager that appears or goes away between calls.
 */
#include "services/economy_link.h"

#include "economy/idle_manager_base.h"

bool EconomyLink::IsGameInitialized() {
  return IdleManagerBase::IsGameInitialized();
}

std::optional<std::string> EconomyLink::SavePanel() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager ? manager->GetSave() : nullptr;
  // A manager without a save counts the same as no manager.
  if (save == nullptr) return std::nullopt;
  return save->PanelOrDefault();
}

bool EconomyLink::SaveShowAds() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager ? manager->GetSave() : nullptr;
  // Ads are shown unless a save exists and has its flag off.
  return save == nullptr || save->ShowAds;
}

bool EconomyLink::ShouldISBeDisplayed(std::string_view placement) {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return manager == nullptr || manager->ShouldISBeDisplayed(std::string(placement));
}

double EconomyLink::SecondsBeforeFirstInterstitial() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return manager ? manager->SecondsBeforeFirstInterstitial : 30.0;
}

double EconomyLink::SecondsBetweenInterstitials() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return manager ? manager->SecondsBetweenInterstitials : 60.0;
}

std::string EconomyLink::AttributionAPIKey() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return manager ? manager->AttributionAPIKey : std::string();
}

void EconomyLink::TrackPanel() {
  if (IdleManagerBase* manager = IdleManagerBase::Instance()) manager->TrackPanel();
}
