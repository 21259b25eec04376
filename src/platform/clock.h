// The device's clocks: UTC now, local now, and a monotonic tick count. Game code reads them only
// through Clock::Instance() so tests run on a FakeClock and never wait for real time. The trusted
// (server-measured) clock is a game service built on top of this one.
// Invariant: UtcNow() has kind Utc, Now() has kind Local and equals UtcNow().ToLocalTime();
// TickCount() never goes backwards.
#pragma once

#include "base/date_time.h"
#include "platform/service_slot.h"

#include <cstdint>
#include <memory>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual base::DateTime UtcNow() const = 0;
  // Local time of the device zone (see base::DateTime::LocalOffset).
  virtual base::DateTime Now() const { return UtcNow().ToLocalTime(); }
  // Milliseconds since an arbitrary start (process start for the system clock); for measuring
  // elapsed real time, unaffected by changes of the wall clock.
  virtual int64_t TickCount() const = 0;

  static Clock& Instance() { return ServiceSlot<Clock>::Get(); }
  static std::shared_ptr<Clock> MakeDefault();  // a SystemClock
};

// The operating system's clocks (CLOCK_REALTIME, CLOCK_MONOTONIC).
class SystemClock : public Clock {
 public:
  base::DateTime UtcNow() const override;
  int64_t TickCount() const override;
};

// A clock that moves only when told to. Starts at [start] (a UTC value; other kinds are
// converted) with tick count 0. Set() may move the wall clock backwards, as a player changing the
// device date does; the tick count only follows Advance().
class FakeClock : public Clock {
 public:
  explicit FakeClock(base::DateTime start = base::DateTime(2026, 1, 1, 12, 0, 0,
                                                           base::DateTimeKind::Utc));
  base::DateTime UtcNow() const override { return utc_; }
  int64_t TickCount() const override { return ticks_ms_; }

  // Moves both the wall clock and the tick count forward by [span] (must not be negative).
  void Advance(base::TimeSpan span);
  void AdvanceSeconds(double seconds) { Advance(base::TimeSpan::FromSeconds(seconds)); }
  // Sets the wall clock alone.
  void Set(base::DateTime now);

 private:
  base::DateTime utc_;
  int64_t ticks_ms_ = 0;
  int64_t sub_ms_ticks_ = 0;  // the part of Advance below one millisecond, carried over
};

}  // namespace platform
