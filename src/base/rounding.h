// Rounding of doubles to the nearest value, ties to the even neighbour ("banker's rounding").
//
// Amounts, prices and thresholds are rounded this way everywhere in the game so that repeated
// rounding does not drift upwards. The results do not depend on the floating-point environment's
// current rounding mode: the tie test is done explicitly.
#pragma once

#include <cmath>

namespace base {

// [value] rounded to a whole number; an exact tie (fraction ±0.5) goes to the even neighbour:
// 12.5 → 12, 13.5 → 14, −2.5 → −2. NaN and infinities come back unchanged.
inline double RoundHalfEven(double value) noexcept {
  double nearest = std::round(value);  // ties away from zero
  if (std::fabs(nearest - value) == 0.5) {
    // A tie: halving is exact, so rounding the half and doubling it lands on the even neighbour.
    nearest = 2.0 * std::round(value * 0.5);
  }
  return nearest;
}

// [value] rounded to [decimals] digits after the decimal point, ties to even, computed as
// round(value × 10^decimals) ÷ 10^decimals. The tie is judged on the scaled double: 1.005 × 100
// is just below 100.5, so 1.005 rounds to 1, while 2.675 × 100 is exactly 267.5 and rounds to
// 2.68. Values too large
// to carry a fraction at that scale come back unchanged. Throws std::out_of_range unless
// 0 ≤ [decimals] ≤ 15.
double RoundHalfEven(double value, int decimals);

// The float counterpart of RoundHalfEven(double), for the game's float settings.
inline float RoundHalfEven(float value) noexcept {
  return static_cast<float>(RoundHalfEven(static_cast<double>(value)));
}

}  // namespace base
