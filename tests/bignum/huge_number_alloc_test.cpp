// The arithmetic, comparisons, rounding and cached powers run many times per frame and must
// never touch the heap. This file replaces the global allocation functions of the test program
// with counting ones, so it can count what a loop of operations allocates.
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "bignum/huge_number.h"
#include "bignum/huge_power_cache.h"
#include "bignum/huge_sequence.h"

namespace {
std::atomic<long> allocationCount{0};
}  // namespace

void* operator new(std::size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace {

// Keeps the optimiser from dropping work whose result is otherwise unused.
volatile double sink;

TEST(HugeNumberAllocation, CountingAllocatorSeesAllocations) {
  long before = allocationCount.load();
  std::string text(100, 'x');  // beyond the small-string buffer
  sink = static_cast<double>(text.size());
  EXPECT_GT(allocationCount.load(), before);
}

TEST(HugeNumberAllocation, ArithmeticComparisonsAndRoundingNeverAllocate) {
  HugePowerCache::Power(1.07, 25);  // filled before counting: lookups only below
  HugeSequence sequence(10, 1.5, 2, 1);
  HugeNumber total(1.5, 2);
  const HugeNumber price(2.5, 1);
  int comparisons = 0;

  long before = allocationCount.load();
  for (int i = 0; i < 10000; ++i) {
    HugeNumber step = HugeNumber(static_cast<double>(i)) * price;
    total = total + step;
    total = total - price;
    total = total / 1.0001;
    total += HugeNumber(3, 1);
    comparisons += (total < price) + (total <= step) + (total > price) + (total >= step) +
                   (total == step) + (total != price) + total.CompareTo(price);
    HugeNumber rounded = total.Rounded();
    rounded.RoundNoDecimal();
    rounded.Reduce();
    sink = rounded.mantis + total.Ratio(price) + total.ToLossyDouble() +
           static_cast<double>(step.ToLossyLong());
    total = total + HugePowerCache::Power(1.07, 25);
    sequence.Next();
  }
  long allocations = allocationCount.load() - before;
  sink = static_cast<double>(comparisons) + sequence.CurrentValue.mantis;
  EXPECT_EQ(allocations, 0);
}

TEST(HugeNumberAllocation, ShortTextFitsTheStringWithoutAllocating) {
  // Not a requirement, a property worth keeping: labels like "999.9k" stay in the string.
  const HugeNumber label(999.9, 1);
  long before = allocationCount.load();
  std::string text = label.ToString();
  EXPECT_EQ(text, "999.9k");
  EXPECT_EQ(allocationCount.load() - before, 0);
}

}  // namespace
