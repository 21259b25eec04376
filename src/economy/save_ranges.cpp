/*
 * Brings loaded values back into their ranges in place. Each clamp works out the value to keep,
 * returns silently when nothing changes, and otherwise logs before overwriting, so the warning
 * still shows the value read. For example, -3 with a lowest of 0 is logged as -3 and becomes 0.
 */
#include "economy/save_ranges.h"

#include "base/number_text.h"
#include "platform/engine/log.h"

#include <fmt/format.h>

#include <cmath>

namespace save_ranges {
namespace {

void Warn(const std::string& member, const std::string& read, const std::string& kept) {
  engine::Log::Warning("Save member " + member + " = " + read + " is out of range; using " + kept);
}

}  // namespace

void ClampInt(const std::string& member, int& value, int lowest, int highest) {
  int kept = value < lowest ? lowest : value > highest ? highest : value;
  if (kept == value) return;
  Warn(member, std::to_string(value), std::to_string(kept));
  value = kept;
}

void ClampLong(const std::string& member, int64_t& value, int64_t lowest, int64_t highest) {
  int64_t kept = value < lowest ? lowest : value > highest ? highest : value;
  if (kept == value) return;
  Warn(member, std::to_string(value), std::to_string(kept));
  value = kept;
}

void ClampFloat(const std::string& member, float& value, float lowest, float highest) {
  // NaN fails every comparison, so without this test it would fall through both bounds and be
  // kept.
  float kept = std::isnan(value) ? lowest
               : value < lowest  ? lowest
               : value > highest ? highest
                                 : value;
  if (kept == value) return;
  Warn(member, base::FormatFloat(value), base::FormatFloat(kept));
  value = kept;
}

bool IsAmount(const HugeNumber& value) {
  // Only the mantissa is examined; the exponent plays no part.
  return std::isfinite(value.mantis) && value.mantis >= 0;
}

void ClampAmount(const std::string& member, HugeNumber& value) {
  if (IsAmount(value)) return;
  Warn(member, fmt::format("{}#{}", value.mantis, value.exponent), "0");
  value = HugeNumber();
}

}  // namespace save_ranges
