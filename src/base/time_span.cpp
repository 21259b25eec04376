// Duration conversions. Fractional units go through milliseconds so that a timer set from a
// float setting lands on the same tick on every platform.
#include "base/time_span.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace base {
namespace {

TimeSpan Interval(double value, double millisecondsPerUnit) {
  if (std::isnan(value)) throw std::invalid_argument("TimeSpan from NaN");
  double millis = value * millisecondsPerUnit;
  millis += millis >= 0 ? 0.5 : -0.5;
  constexpr double kLimit = static_cast<double>(INT64_MAX / TimeSpan::kTicksPerMillisecond);
  if (millis > kLimit || millis < -kLimit) throw std::overflow_error("TimeSpan too long");
  return TimeSpan(static_cast<int64_t>(millis) * TimeSpan::kTicksPerMillisecond);
}

}  // namespace

TimeSpan TimeSpan::FromDays(double days) {
  return Interval(days, 86'400'000.0);
}
TimeSpan TimeSpan::FromHours(double hours) {
  return Interval(hours, 3'600'000.0);
}
TimeSpan TimeSpan::FromMinutes(double minutes) {
  return Interval(minutes, 60'000.0);
}
TimeSpan TimeSpan::FromSeconds(double seconds) {
  return Interval(seconds, 1000.0);
}
TimeSpan TimeSpan::FromMilliseconds(double milliseconds) {
  return Interval(milliseconds, 1.0);
}

std::string TimeSpan::ToString() const {
  // The magnitude is taken as unsigned so that MinValue does not overflow.
  uint64_t t = ticks_ < 0 ? 0 - static_cast<uint64_t>(ticks_) : static_cast<uint64_t>(ticks_);
  uint64_t days = t / kTicksPerDay;
  uint64_t rest = t % kTicksPerDay;
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%s", ticks_ < 0 ? "-" : "");
  if (days != 0) n += std::snprintf(buf + n, sizeof buf - n, "%llu.", (unsigned long long)days);
  n += std::snprintf(buf + n, sizeof buf - n, "%02llu:%02llu:%02llu",
                     (unsigned long long)(rest / kTicksPerHour),
                     (unsigned long long)(rest / kTicksPerMinute % 60),
                     (unsigned long long)(rest / kTicksPerSecond % 60));
  if (uint64_t fraction = rest % kTicksPerSecond; fraction != 0)
    std::snprintf(buf + n, sizeof buf - n, ".%07llu", (unsigned long long)fraction);
  return buf;
}

}  // namespace base
