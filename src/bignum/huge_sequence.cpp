/*
 * The geometric part is carried in state unrounded; only CurrentValue is rounded, so rounding
 * errors do not build up from step to step.
 */
#include "bignum/huge_sequence.h"

HugeSequence::HugeSequence(HugeNumber start, HugeNumber mul, HugeNumber add, HugeNumber offset)
    : CurrentValue(), level(0), state(), start(start), mul(mul), add(add), offset(offset) {
  Init();
}

void HugeSequence::Init() {
  level = 0;
  state = start;
  CurrentValue = (start + offset).Rounded();
}

void HugeSequence::Next() {
  level = level + 1;
  state = state * mul;
  CurrentValue = (state + offset + HugeNumber(level) * add).Rounded();
}

void HugeSequence::SetLevel(int lvl) {
  if (lvl < level) Init();
  while (level < lvl) Next();
}
