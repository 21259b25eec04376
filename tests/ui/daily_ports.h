// Doubles of the two ports the daily rewards use: trusted time the test sets, and the
// notification planner counting its reschedules.
#pragma once

#include "base/date_time.h"
#include "economy/game_ports.h"

#include <optional>

struct SetTrustedTime : TrustedTimePort {
  SetTrustedTime() { SetInstance(this); }
  ~SetTrustedTime() override { Clear(this); }
  std::optional<base::DateTime> Now() const override { return now; }
  std::optional<base::DateTime> now;
};

struct CountedReschedules : NotificationPort {
  CountedReschedules() { SetInstance(this); }
  ~CountedReschedules() override { Clear(this); }
  void Reschedule() override { ++count; }
  int count = 0;
};
