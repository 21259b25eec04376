#include "services/economy_link.h"

// Until the game manager is linked in, every answer is that of a game with no manager.
bool EconomyLink::IsGameInitialized() { return false; }
std::optional<std::string> EconomyLink::SavePanel() { return std::nullopt; }
bool EconomyLink::SaveShowAds() { return true; }
bool EconomyLink::ShouldISBeDisplayed(std::string_view) { return true; }
double EconomyLink::SecondsBeforeFirstInterstitial() { return 30; }
double EconomyLink::SecondsBetweenInterstitials() { return 60; }
std::string EconomyLink::AttributionAPIKey() { return {}; }
void EconomyLink::TrackPanel() {}
