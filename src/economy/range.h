// A float interval that maps a ratio in [0, 1] onto it; the printer maps upgrade ratios to
// physical quantities (speeds, thickness, row rewards) with it.
#pragma once

#include <algorithm>

namespace Utils {

struct Range {
  float start = 0;
  float end = 0;

  Range() = default;
  Range(float start_, float end_) : start(start_), end(end_) {}

  // start + (end - start) × ratio, ratio clamped to [0, 1] first (so a NaN ratio reads start).
  float GetValue(float ratio) const {
    ratio = ratio > 0 ? std::min(ratio, 1.0f) : 0.0f;
    return start + (end - start) * ratio;
  }
};

}  // namespace Utils
