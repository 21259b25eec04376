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
  HugeNumber factor(val);
  for (int i = 0; i < power; ++i) result = result * factor;
  cache.emplace(key, result);
  return result;
}

HugeNumber HugePowerCache::Integral(double val, int from, int to) {
  HugeNumber sum;
  if (to < 0) return sum;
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
