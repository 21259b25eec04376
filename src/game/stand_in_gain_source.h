// The headless stand-in for printing, until the printer mechanic drives the economy: it "prints"
// one row every RowSeconds of game time and pays the row through GainCurrency at the head's
// place, so the gain counts as nominal, earns experience and feeds the measured rate exactly as
// a printed row would. The row reward follows the printer's own mappings of the upgrade ratios:
// reward per row by upgrade 2 (5 to 100000), rows per second by upgrade 0 (speed factor 1 to 10)
// and upgrade 1 (thickness factor 0.5 to 2: thicker layers finish a model in fewer rows).
#pragma once

#include "economy/range.h"
#include "platform/engine/math.h"

class StandInGainSource {
 public:
  Utils::Range Gains{5, 100000};
  Utils::Range SpeedMultiplier{1, 10};
  Utils::Range Thickness{0.5f, 2};
  double RowSeconds = 1.0;  // game seconds per row at speed and thickness factor 1
  engine::Vector3 HeadPosition{0, 2, 0};

  // Pays every row completed since the last call (reads GameTime's game time).
  void Update();
  // Rows per game second at the current upgrade levels.
  double RowsPerSecond() const;

 private:
  double progress_ = 0;  // rows done, fractional
  double lastTime_ = -1;
};
