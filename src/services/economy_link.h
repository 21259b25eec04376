// What the services read of the game manager, in one place: whether the game has finished
// starting, the save's panel and ads flag, the interstitial gate and the pacing settings, the
// attribution key. With no manager (tools, bare tests) each answers as a fresh game before
// start-up would: not initialised, no save, ads shown, every placement allowed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct EconomyLink {
  static bool IsGameInitialized();
  // The save's ABTestPanel ("NotSet" before a panel was chosen), or nothing without a save.
  static std::optional<std::string> SavePanel();
  static bool SaveShowAds();
  // The manager's interstitial gate (its compiled placement pattern).
  static bool ShouldISBeDisplayed(std::string_view placement);
  static double SecondsBeforeFirstInterstitial();
  static double SecondsBetweenInterstitials();
  // The install-attribution key setting (a secret).
  static std::string AttributionAPIKey();
  // The manager's TrackPanel (reports the A/B panel); nothing without a manager.
  static void TrackPanel();
};
