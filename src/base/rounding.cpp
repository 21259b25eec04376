#include "base/rounding.h"

#include <stdexcept>
#include <string>

namespace base {

namespace {
// Exact powers of ten up to the largest count of decimals a double can carry.
constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr int kMaxDecimals = 15;
// From 2^53 up every double is a whole number; below 1e16 a scaled value may still have a fraction.
constexpr double kNoFractionAbove = 1e16;
}  // namespace

double RoundHalfEven(double value, int decimals) {
  if (decimals < 0 || decimals > kMaxDecimals) {
    throw std::out_of_range("RoundHalfEven: decimals must be between 0 and 15, got " +
                            std::to_string(decimals));
  }
  if (!(std::fabs(value) < kNoFractionAbove)) return value;  // also NaN and infinities
  double scale = kPow10[decimals];
  return RoundHalfEven(value * scale) / scale;
}

}  // namespace base
