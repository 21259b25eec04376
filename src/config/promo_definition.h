// One diamond promotion: a time window (both ends inclusive) and a percentage per slot, 0 for a
// slot without a bonus.
#pragma once

#include "base/date_time.h"

#include <cstdint>
#include <vector>

struct PromoDefinition {
  base::DateTime StartTime;
  base::DateTime EndTime;
  std::vector<int32_t> percentBonus;
};
