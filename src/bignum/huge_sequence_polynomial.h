// HugeSequencePolynomial: the quadratic series a × level² + b × level + c, stepped level by level.
//
// Only the value at level 0 is rounded (as by HugeNumber::Round); later values are exact
// HugeNumber arithmetic. level² is a 32-bit product, so levels above 46 340 wrap around, as
// they would in the scripts that drive these series; keep to levels below that.
// A plain value: copying one copies its position in the series.
#pragma once

#include <cstdint>

#include "bignum/huge_number.h"

struct HugeSequencePolynomial {
  HugeNumber CurrentValue;  // the value at `level`
  std::int32_t level = 0;   // current step

  // An all-zero series at step 0.
  HugeSequencePolynomial() = default;

  // Stores the coefficients; level 0 with CurrentValue = round(c).
  HugeSequencePolynomial(HugeNumber a, HugeNumber b, HugeNumber c);

  // Back to step 0: CurrentValue = round(c).
  void Init();

  // One step forward: CurrentValue = GetValue(level + 1), not rounded.
  void Next();

  // Moves to step [lvl]: forward from the current step, or from step 0 when [lvl] is behind it.
  void SetLevel(int lvl);

  // Program-internal helpers, not exposed to scripts.
  // a × v² + b × v + c, not rounded.
  HugeNumber GetValue(int v) const;
  // GetValue(0) + … + GetValue(v); 0 when [v] < 0.
  HugeNumber GetSum(int v) const;
  // GetSum(level).
  HugeNumber GetSum() const;

 private:
  HugeNumber a;  // coefficient of level²
  HugeNumber b;  // coefficient of level
  HugeNumber c;  // constant term
};
