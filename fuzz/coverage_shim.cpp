// Coverage feedback for libFuzzer from GCC's instrumentation.
//
// GCC emits a call to __sanitizer_cov_trace_pc at every basic block but none of the guard or
// inline-counter forms libFuzzer reads. This file turns the first into the second: each block's
// return address is hashed into one byte of a counter table that libFuzzer watches as if it were
// a module's inline 8-bit counters. Two blocks may share a byte (the table has 64 Ki entries),
// which costs a little precision and nothing else. The comparison hooks (-fsanitize-coverage=
// trace-cmp) GCC emits natively in libFuzzer's form, so they need nothing here.
//
// This file itself is built without instrumentation; libFuzzer's own (refusing) definition of
// the hook is made weak at build time, so this one wins at link time.
#include <cstddef>
#include <cstdint>

extern "C" void __sanitizer_cov_8bit_counters_init(uint8_t* start, uint8_t* stop);
extern "C" void __sanitizer_cov_pcs_init(const uintptr_t* start, const uintptr_t* stop);

namespace {

constexpr size_t kCounters = size_t{1} << 16;
alignas(64) uint8_t counters[kCounters];
// libFuzzer pairs every counter with a (pc, flags) entry; the "pc" is the slot number, since a
// slot stands for every block that hashes to it.
uintptr_t pcTable[kCounters * 2];

struct Registration {
  Registration() {
    for (size_t i = 0; i < kCounters; ++i) pcTable[2 * i] = i + 1;
    __sanitizer_cov_8bit_counters_init(counters, counters + kCounters);
    __sanitizer_cov_pcs_init(pcTable, pcTable + 2 * kCounters);
  }
} registration;

}  // namespace

extern "C" __attribute__((no_sanitize_address, no_sanitize_undefined)) void
__sanitizer_cov_trace_pc() {
  // Relative to this function, so the same block gets the same slot in every run whatever the
  // load address: a seeded run then mutates the same way each time.
  auto pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0)) -
            reinterpret_cast<uintptr_t>(&__sanitizer_cov_trace_pc);
  pc ^= pc >> 17;
  pc *= 0x9E3779B97F4A7C15ull;
  ++counters[(pc >> 48) & (kCounters - 1)];
}

// GCC also reports floating comparisons, which libFuzzer has no use for.
extern "C" void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" void __sanitizer_cov_trace_cmpd(double, double) {}
