// Speed of the amount type on the shapes the economy uses every frame: arithmetic and
// comparisons on amounts of mixed size, the text forms for labels, parsing the precise form of
// configuration constants, cached power lookups for upgrade costs and sums of powers.
// Operands come from a table of varied values so that nothing folds into a constant; the time
// per iteration is the time of one operation (plus a table read).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bignum/huge_number.h"
#include "bignum/huge_power_cache.h"

namespace {

constexpr std::size_t kTableSize = 1024;  // a power of two, for a cheap wrap-around

// Amounts between 1 and 1000^kMaxExponent with mantissas spread over [1, 1000).
std::vector<HugeNumber> Amounts(unsigned seed, std::uint64_t maxExponent) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> mantis(1.0, 999.0);
  std::uniform_int_distribution<std::uint64_t> exponent(0, maxExponent);
  std::vector<HugeNumber> amounts;
  for (std::size_t i = 0; i < kTableSize; ++i) {
    amounts.emplace_back(mantis(random), exponent(random));
  }
  return amounts;
}

template <typename Operation>
void RunBinary(benchmark::State& state, Operation operation) {
  const std::vector<HugeNumber> a = Amounts(1, 8), b = Amounts(2, 8);
  std::size_t i = 0;
  for (auto _ : state) {
    auto result = operation(a[i], b[i]);
    benchmark::DoNotOptimize(result);
    i = (i + 1) & (kTableSize - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Add(benchmark::State& state) {
  RunBinary(state, [](HugeNumber x, HugeNumber y) { return x + y; });
}
void BM_Subtract(benchmark::State& state) {
  // b ≤ a, as every spend guarantees.
  RunBinary(state, [](HugeNumber x, HugeNumber y) { return x >= y ? x - y : y - x; });
}
void BM_Multiply(benchmark::State& state) {
  RunBinary(state, [](HugeNumber x, HugeNumber y) { return x * y; });
}
void BM_Divide(benchmark::State& state) {
  RunBinary(state, [](HugeNumber x, HugeNumber y) { return x / y; });
}
void BM_CompareLess(benchmark::State& state) {
  RunBinary(state, [](HugeNumber x, HugeNumber y) { return x < y; });
}
void BM_CompareTo(benchmark::State& state) {
  RunBinary(state, [](HugeNumber x, HugeNumber y) { return x.CompareTo(y); });
}
void BM_Rounded(benchmark::State& state) {
  RunBinary(state, [](HugeNumber x, HugeNumber) { return x.Rounded(); });
}

void BM_ToString(benchmark::State& state) {
  const std::vector<HugeNumber> a = Amounts(3, 40);
  std::size_t i = 0;
  for (auto _ : state) {
    std::string text = a[i].ToString();
    benchmark::DoNotOptimize(text);
    i = (i + 1) & (kTableSize - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FromString(benchmark::State& state) {
  std::vector<std::string> texts;
  for (const HugeNumber& value : Amounts(4, 40)) texts.push_back(value.ToPreciseString());
  std::size_t i = 0;
  for (auto _ : state) {
    HugeNumber value = HugeNumber::FromString(texts[i]);
    benchmark::DoNotOptimize(value);
    i = (i + 1) & (kTableSize - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

// A cache the size a game reaches: a few cost bases times the levels of their upgrade lines.
void BM_PowerCached(benchmark::State& state) {
  const double bases[] = {1.07, 1.08, 1.1, 1.12, 1.15, 1.2, 1.25, 1.5};
  std::vector<std::pair<double, int>> keys;
  for (double base : bases) {
    for (int level = 1; level <= 250; ++level) {
      HugePowerCache::Power(base, level);
      keys.emplace_back(base, level);
    }
  }
  std::shuffle(keys.begin(), keys.end(), std::mt19937(5));
  keys.resize(kTableSize);
  std::size_t i = 0;
  for (auto _ : state) {
    HugeNumber value = HugePowerCache::Power(keys[i].first, keys[i].second);
    benchmark::DoNotOptimize(value);
    i = (i + 1) & (kTableSize - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

// Sum of 1.15^i for i in [0, range): one call per iteration.
void BM_Integral(benchmark::State& state) {
  const int to = static_cast<int>(state.range(0)) - 1;
  for (auto _ : state) {
    HugeNumber sum = HugePowerCache::Integral(1.15, 0, to);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_Add);
BENCHMARK(BM_Subtract);
BENCHMARK(BM_Multiply);
BENCHMARK(BM_Divide);
BENCHMARK(BM_CompareLess);
BENCHMARK(BM_CompareTo);
BENCHMARK(BM_Rounded);
BENCHMARK(BM_ToString);
BENCHMARK(BM_FromString);
BENCHMARK(BM_PowerCached);
BENCHMARK(BM_Integral)->Arg(10)->Arg(100)->Arg(1000);

BENCHMARK_MAIN();
