// What the welcome-back popup offers for an absence, as the economy computed it. The manager
// fires ScriptDisplayAwayBonus with the HUD's own popup when the HUD hands one back, and with
// this record otherwise (a headless run, a HUD whose popups have no script form), so a script
// always sees the gain, its currency and its ad factor, never null. A copy: changing it
// changes nothing on screen.
#pragma once

#include "bignum/huge_number.h"
#include "economy/picture.h"
#include "script/runtime/script_value.h"

struct AwayBonusOffer {
  HugeNumber Gain;  // what closing the popup pays, before the prestige factor
  Picture CurrencyIcon;
  int CashBonusMultiplier = 1;  // the video button pays Gain times this
  float AwaySeconds = 0;        // the absence counted, capped at MaxSecondsAway

  // The record as a script value (a shared copy), for an event slot.
  qob::ScriptValue ToScript() const;
};
