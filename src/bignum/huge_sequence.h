// HugeSequence: a series of amounts, geometric plus linear, stepped level by level.
//
// After n steps CurrentValue = round(start × mul^n + offset + n × add), rounded as by
// HugeNumber::Round. A plain value: copying one copies its position in the series.
#pragma once

#include <cstdint>

#include "bignum/huge_number.h"

struct HugeSequence {
  HugeNumber CurrentValue;  // the value at `level`, rounded
  std::int32_t level = 0;   // current step, 0 after Init

  // An all-zero sequence at step 0 (every value is 0).
  HugeSequence() = default;

  // Stores the parameters and moves to step 0 (see Init).
  HugeSequence(HugeNumber start, HugeNumber mul, HugeNumber add, HugeNumber offset);

  // Back to step 0: CurrentValue = round(start + offset).
  void Init();

  // One step forward: the geometric part is multiplied by mul, the linear part grows by add.
  void Next();

  // Moves to step [lvl]: forward from the current step, or from step 0 when [lvl] is behind it.
  // A target below 0 leaves the sequence at step 0.
  void SetLevel(int lvl);

 private:
  HugeNumber state;   // the geometric part, start × mul^level
  HugeNumber start;   // geometric start
  HugeNumber mul;     // geometric factor per level
  HugeNumber add;     // linear increment per level
  HugeNumber offset;  // constant added to every value
};
