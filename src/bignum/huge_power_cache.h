// HugePowerCache: powers of a plain double, and sums of such powers, as HugeNumber values.
//
// Costs and experience thresholds grow geometrically with the level, so the same few
// (base, exponent) pairs are asked for many times per frame by every visible upgrade line.
// Every power computed is remembered for the rest of the run; the cache only grows (one entry
// per distinct base and exponent). Main thread only: there is no lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bignum/huge_number.h"

// The key of a cached power. Two keys are equal when both fields are equal; a NaN base equals
// a NaN base and −0 equals +0, so no base can make the cache grow on every call.
struct PowData {
  double val = 0.0;        // the base
  std::int32_t power = 0;  // the exponent

  friend bool operator==(const PowData& a, const PowData& b) noexcept {
    return a.power == b.power && (a.val == b.val || (a.val != a.val && b.val != b.val));
  }
};

class HugePowerCache {
 public:
  HugePowerCache() = delete;

  // [val] raised to [power] in HugeNumber arithmetic (normalised at every step). Power 0, and
  // every negative power, is 1. The first call for a pair costs [power] multiplications up to
  // a power of 4096; above that it is computed in closed form from logarithms (about fifteen
  // significant digits), so a level in the billions costs no more than level 10. Every later
  // call is a single lookup.
  static HugeNumber Power(double val, int power);

  // The sum of [val]^i for every whole i from [from] to [to], both included, computed afresh
  // (nothing is cached). 0 when [to] < 0 or [from] > [to]; a negative [from] counts from 0.
  // Ranges of more than 4096 terms are summed in closed form as a geometric series.
  static HugeNumber Integral(double val, int from, int to);

  // How many powers are remembered (for diagnostics and tests).
  static std::size_t CachedCount();
};
