// What the manager needs to know of a flying bonus template (the bonus objects themselves live
// in the printing layer, which installs its BonusLayerPort to spawn them): its id, its weight
// in the random pick, whether it has a circle form, how long its effect runs, and its popup
// texts. The two ids the manager handles itself are "CashBonus" and "SpeedBonus".
#pragma once

#include "economy/picture.h"

#include <string>

struct BonusTemplate {
  std::string BonusId;
  float Odds = 100;
  bool HasCircleForm = false;
  float BonusDuration = 0;  // seconds
  std::string PopUpTitle;
  Picture PopupImage;
  std::string popUpDescription;  // one placeholder "{0}"
  // The rest of a flying bonus's data, read by the printing layer that shows it.
  bool CircleBonus = false;  // offered as a circular badge when the manager uses those
  bool RequireAd = true;     // taking it needs a rewarded video
  bool AlwaysShowConfirmPopup = false;
  Picture CircleBonusImage;
};
