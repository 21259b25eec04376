#include "bignum/huge_power_cache.h"

#include <bit>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

struct PowDataHash {
  std::size_t operator()(const PowData& key) const noexcept {
    // Equal keys must hash alike: fold −0 into +0 and every NaN into one NaN.
    double val = key.val == 0.0 ? 0.0 : key.val;
    if (std::isnan(val)) val = std::numeric_limits<double>::quiet_NaN();
    std::uint64_t bits = std::bit_cast<std::uint64_t>(val);
    bits ^=
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.power)) * 0x9E3779B97F4A7C15ull;
    // A final avalanche so that nearby bases and powers spread over the buckets.
    bits ^= bits >> 33;
    bits *= 0xFF51AFD7ED558CCDull;
    bits ^= bits >> 33;
    return static_cast<std::size_t>(bits);
  }
};

using PowerMap = std::unordered_map<PowData, HugeNumber, PowDataHash>;

// Powers up to this exponent are the step-by-step product (the values every level of play
// has always had); above it the product would cost a multiplication per level, so the power
// comes from logarithms in closed form.
constexpr int kStepwisePowers = 4096;

// [val]^[power] through base-1000 logarithms, in long double so the mantissa keeps about
// fifteen digits even for exponents in the billions.
HugeNumber ClosedFormPower(double val, long long power) {
  if (std::isnan(val)) return HugeNumber(val);
  if (val == 0.0) return HugeNumber();
  const bool negative = val < 0 && (power % 2) != 0;
  const long double thousands = static_cast<long double>(power) *
                                std::log(std::fabs(static_cast<long double>(val))) /
                                std::log(1000.0L);
  if (std::isinf(thousands)) return HugeNumber(negative ? -HUGE_VAL : HUGE_VAL);
  if (thousands < 1) {
    // Below 1000 the double itself is exact enough (and tiny values underflow to zero).
    double plain = std::pow(std::fabs(val), static_cast<double>(power));
    return HugeNumber(negative ? -plain : plain);
  }
  const long double whole = std::floor(thousands);
  double mantis = static_cast<double>(std::pow(1000.0L, thousands - whole));
  HugeNumber result;
  result.mantis = negative ? -mantis : mantis;
  result.exponent = static_cast<std::uint64_t>(whole);
  result.Reduce();  // a mantissa that rounded up to 1000 carries
  return result;
}

// Created on first use, so other files' start-up code may ask for powers too; lives for the run.
PowerMap& Cache() {
  static PowerMap cache;
  return cache;
}

}  // namespace

HugeNumber HugePowerCache::Power(double val, int power) {
  if (power == 0) return HugeNumber(1.0);
  PowerMap& cache = Cache();
  PowData key{val, power};
  if (auto found = cache.find(key); found != cache.end()) return found->second;
  // Each missing pair is built from scratch; lower powers are not reused so that every entry
  // carries the rounding of the same step-by-step product.
  HugeNumber result(1.0);
  if (power > kStepwisePowers) {
    result = ClosedFormPower(val, power);
  } else {
    HugeNumber factor(val);
    for (int i = 0; i < power; ++i) result = result * factor;
  }
  cache.emplace(key, result);
  return result;
}

HugeNumber HugePowerCache::Integral(double val, int from, int to) {
  HugeNumber sum;
  if (to < 0) return sum;
  if (from < 0) from = 0;
  if (from > to) return sum;
  if (to - from > kStepwisePowers) {
    // A geometric series in closed form: one term per level would run for seconds.
    if (val == 1.0) return HugeNumber(static_cast<double>(to) - from + 1);
    HugeNumber high = ClosedFormPower(val, static_cast<long long>(to) + 1);
    HugeNumber low = from == 0 ? HugeNumber(1.0) : ClosedFormPower(val, from);
    if (val > 1.0) return (high - low) / HugeNumber(val - 1.0);
    if (val >= 0.0) return (low - high) / HugeNumber(1.0 - val);
    // A negative ratio alternates: low − high may have either sign.
    high.mantis = -high.mantis;
    return (low + high) / HugeNumber(1.0 - val);
  }
  HugeNumber term(1.0);
  HugeNumber factor(val);
  for (int i = 0; i <= to; ++i) {
    if (i >= from) sum = sum + term;
    term = term * factor;
  }
  return sum;
}

std::size_t HugePowerCache::CachedCount() {
  return Cache().size();
}
