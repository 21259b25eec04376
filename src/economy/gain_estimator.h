// A HUD diagnostic of the two measured gain rates, "Nominal: 1.2k" and "Actual: 2.4k"; the
// console command ShowGains shows or hides it.
#pragma once

#include <string>

class GainEstimator {
 public:
  std::string NominalGain;  // label texts
  std::string ActualGain;
  bool Visible = false;

  // Every frame: reads the running manager's averages into the labels.
  void Update();
};
