// The ranges a value of the save must lie in, shared by the save reader (which clamps what a
// file holds) and the debug console (which refuses arguments outside them), so a value that
// cannot be loaded cannot be typed in either.
//
// Ranges: levels (the player's and each upgrade's) 1 … kMaxLevel, kept well below the 32-bit
// limit so level + 1 never overflows; counts and indices 0 … 2^31 − 1; tutorial indices −1 …;
// OpenHours 0 … kMaxOpenHours, so its seconds fit the 32-bit away cap; multiplier durations
// 0 … kMaxDurationMinutes; other times finite and ≥ 0; amounts (HugeNumber cash, experience, gain
// rates) finite and ≥ 0; PrestigeMultiplier finite and ≥ 1 (every prestige raises it from 1);
// diamonds ≥ 0.
#pragma once

#include "bignum/huge_number.h"

#include <cstdint>
#include <limits>
#include <string>

namespace save_ranges {

inline constexpr int kMaxLevel = 1'000'000;
inline constexpr float kMaxOpenHours = 100'000;  // about eleven years
inline constexpr int kMaxCount = std::numeric_limits<int>::max();
inline constexpr float kMaxDurationMinutes = 10'000'000;  // about nineteen years

// Each Clamp* puts [value] into its range and, when it had to, logs one warning naming
// [member] ("Level", "scenes[0].currencyBalance"), the value read and the value kept.
void ClampInt(const std::string& member, int& value, int lowest, int highest);
void ClampLong(const std::string& member, int64_t& value, int64_t lowest, int64_t highest);
// NaN becomes [lowest]; infinities the nearest end.
void ClampFloat(const std::string& member, float& value, float lowest, float highest);
// Finite and ≥ 0: NaN, negative values and −infinity become 0, +infinity becomes 0 too (an
// amount of no finite size is not an amount).
void ClampAmount(const std::string& member, HugeNumber& value);

// True when [value] is finite and ≥ 0.
bool IsAmount(const HugeNumber& value);

}  // namespace save_ranges
