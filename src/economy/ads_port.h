// What the economy asks of the rewarded-video and interstitial ads component: only whether an
// ad is on screen (bonus timers, away gains and resumes wait while one plays). The ads manager
// of the services layer implements it and installs itself at creation; with none installed no
// ad is ever on screen. Main thread only.
#pragma once

#include "economy/port_slot.h"

#include <functional>
#include <string>

class AdsPort {
 public:
  virtual ~AdsPort() = default;
  virtual bool IsAdOnScreen() const = 0;
  // Whether a rewarded video can be shown now.
  virtual bool IsRewardedAdAvailable() const { return false; }
  // Plays the rewarded video [placement]; [callback] hears whether it was watched to the end.
  // The default has no video and answers false at once.
  // (The ads component's own ShowRewarded has this signature and so answers here.)
  virtual void ShowRewarded(std::string /*placement*/, std::function<void(bool)> callback) {
    if (callback) callback(false);
  }

  static AdsPort* Instance() { return PortSlot<AdsPort>::Get(); }
  static void SetInstance(AdsPort* ads) { PortSlot<AdsPort>::Set(ads); }
  static void Clear(AdsPort* ads) { PortSlot<AdsPort>::Clear(ads); }

  // False when no ads component is installed.
  static bool AdOnScreen() {
    const AdsPort* ads = Instance();
    return ads != nullptr && ads->IsAdOnScreen();
  }
};
