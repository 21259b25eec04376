/*
 * Each value is computed directly from the level, so stepping carries no running total and a jump
 * gives the same result as single steps.
 */
#include "bignum/huge_sequence_polynomial.h"

HugeSequencePolynomial::HugeSequencePolynomial(HugeNumber a, HugeNumber b, HugeNumber c)
    : CurrentValue(c.Rounded()), level(0), a(a), b(b), c(c) {}

void HugeSequencePolynomial::Init() {
  level = 0;
  CurrentValue = c.Rounded();
}

void HugeSequencePolynomial::Next() {
  level = level + 1;
  CurrentValue = GetValue(level);
}

void HugeSequencePolynomial::SetLevel(int lvl) {
  if (lvl < level) Init();
  while (level < lvl) Next();
}

HugeNumber HugeSequencePolynomial::GetValue(int v) const {
  // The square is a 32-bit product that wraps above 46 340, like the scripts' int arithmetic.
  auto square = static_cast<std::int32_t>(static_cast<std::int64_t>(v) * v);
  return a * HugeNumber(square) + b * HugeNumber(v) + c;
}

HugeNumber HugeSequencePolynomial::GetSum(int v) const {
  HugeNumber sum;
  // Term 0 is the unrounded c, not the rounded CurrentValue of level 0; the cost grows with v.
  for (int i = 0; i <= v; ++i) sum = sum + GetValue(i);
  return sum;
}

HugeNumber HugeSequencePolynomial::GetSum() const {
  return GetSum(level);
}
