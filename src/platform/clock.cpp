// The system clock reads CLOCK_REALTIME for dates and CLOCK_MONOTONIC for elapsed time, so a
// change of the wall clock moves dates but never the tick count.
#include "platform/clock.h"

#include <time.h>
#include <stdexcept>

namespace platform {

std::shared_ptr<Clock> Clock::MakeDefault() {
  return std::make_shared<SystemClock>();
}

base::DateTime SystemClock::UtcNow() const {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  int64_t ticks = base::DateTime::kUnixEpochTicks +
                  static_cast<int64_t>(now.tv_sec) * base::TimeSpan::kTicksPerSecond +
                  now.tv_nsec / 100;
  return base::DateTime(ticks, base::DateTimeKind::Utc);
}

int64_t SystemClock::TickCount() const {
  static const int64_t start = [] {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
  }();
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000 - start;
}

FakeClock::FakeClock(base::DateTime start) : utc_(start.ToUniversalTime()) {}

void FakeClock::Advance(base::TimeSpan span) {
  if (span < base::TimeSpan()) throw std::invalid_argument("FakeClock cannot go backwards");
  utc_ = utc_.Add(span);
  int64_t ticks = sub_ms_ticks_ + span.Ticks();
  ticks_ms_ += ticks / base::TimeSpan::kTicksPerMillisecond;
  sub_ms_ticks_ = ticks % base::TimeSpan::kTicksPerMillisecond;
}

void FakeClock::Set(base::DateTime now) {
  utc_ = now.ToUniversalTime();
}

}  // namespace platform
