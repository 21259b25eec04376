// A HUD diagnostic of the two measured gain rates, "Nominal: 1.2k" and "Actual: 2.4k"; the
// console command ShowGains shows or hides it.
#pragma once

#include "bignum/huge_number.h"

#include <string>

class GainEstimator {
 public:
  std::string NominalGain;  // label texts
  std::string ActualGain;
  bool Visible = false;

  // Every frame: reads the running manager's averages into the labels.
  void Update();
  // Writes the labels for these averages (the manager calls it while the estimator is shown).
  void Show(const HugeNumber& nominal, const HugeNumber& actual);
};
