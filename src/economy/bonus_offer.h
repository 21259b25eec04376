// What a cash bonus popup (level-up, cash bonus) offers as it opens, as scripts see it: the
// HUD fires its ScriptGiveBonus slot with this record. The interface's popups have no script
// form of their own, and the economy cannot name them, so the slot receives the offer instead:
// the amount the popup was opened with (after the early-game factor and the least bonus),
// its texts and pictures, and the factor its video button pays. A copy: changing it changes
// nothing on screen.
#pragma once

#include "bignum/huge_number.h"
#include "economy/picture.h"
#include "script/runtime/script_value.h"

#include <string>

struct BonusOffer {
  HugeNumber Bonus;  // what closing the popup pays, before the prestige factor
  std::string Title;
  Picture Image;
  std::string Message;
  Picture CurrencyIcon;
  std::string ButtonText;
  std::string TrackingID;
  int Multiplier = 1;  // the video button pays Bonus times this

  // The record as a script value (a shared copy), for an event slot.
  qob::ScriptValue ToScript() const;
};
