// What the economy asks of the rewarded-video and interstitial ads component: only whether an
// ad is on screen (bonus timers, away gains and resumes wait while one plays). The ads manager
// of the services layer implements it and installs itself at creation; with none installed no
// ad is ever on screen. Main thread only.
#pragma once

#include "economy/port_slot.h"

class AdsPort {
 public:
  virtual ~AdsPort() = default;
  virtual bool IsAdOnScreen() const = 0;

  static AdsPort* Instance() { return PortSlot<AdsPort>::Get(); }
  static void SetInstance(AdsPort* ads) { PortSlot<AdsPort>::Set(ads); }
  static void Clear(AdsPort* ads) { PortSlot<AdsPort>::Clear(ads); }

  // False when no ads component is installed.
  static bool AdOnScreen() {
    const AdsPort* ads = Instance();
    return ads != nullptr && ads->IsAdOnScreen();
  }
};
