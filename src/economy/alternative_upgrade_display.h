// Another icon and name under which an upgrades popup shows one upgrade. A HUD button that
// opens an upgrades popup may pass a list of these; upgrades not listed show their own.
#pragma once

#include "economy/picture.h"

#include <string>

struct AlternativeUpgradeDisplay {
  int upgradeIdx = 0;
  Picture alternativeIcon;
  std::string alternativeName;
};
