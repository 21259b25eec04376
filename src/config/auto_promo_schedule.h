// The weekly promotion timetable that needs no server: every week's promotions are drawn from
// the shared random generator reseeded from AutoSchedulingSeed and the week's index, so every
// device computes the same timetable, and a change of the seed by the configuration moves it
// at once, past and future weeks alike. For StartPromoDuration hours after installation the
// starter promotion runs instead.
//
// Nothing is stored: every call recomputes from the game manager's settings (AutoSchedulingSeed,
// PromosPerWeek, StartPromoDuration, StarterPromoValues) and the save's InstalledInternetTime,
// read at the call; without a manager the defaults of those settings apply. Each computation
// of a week leaves the shared generator reseeded from the device's tick count, so the draws
// after it elsewhere in the game are not predictable.
//
// PromosPerWeek above 6 asks for more weekday promotions than there are weekdays: it throws
// std::out_of_range ("PromosPerWeek must be between 0 and 6"), as the configuration must keep
// it in range; 0 and 1 both give the weekend promotion only.
#pragma once

#include "base/date_time.h"
#include "config/promo_definition.h"

#include <cstdint>
#include <optional>
#include <vector>

class AutoPromoSchedule {
 public:
  // The settings one computation reads.
  struct Settings {
    int32_t AutoSchedulingSeed = 12345;
    int32_t PromosPerWeek = 3;
    int32_t StartPromoDuration = 12;  // hours
    std::vector<int32_t> StarterPromoValues;
    base::DateTime InstalledInternetTime;

    // The running manager's settings and save, or the defaults.
    static Settings Current();
  };

  // Monday 2019-08-26 00:00, the start of week 0.
  static base::DateTime RefMonday() { return base::DateTime(2019, 8, 26); }

  static int64_t WeekIndex(const base::DateTime& dt);
  static base::DateTime IndexToWeek(int64_t index);
  static std::vector<PromoDefinition> promosInWeek(int64_t weekIdx);
  static PromoDefinition CreatePromo();
  static std::optional<PromoDefinition> GetPromos(const base::DateTime& date);
  static std::vector<PromoDefinition> GetUpcomingPromos(int weeks, const base::DateTime& now);
  // The developer command: a new seed in [1, 1000000); with [forcePromo], drawn again while no
  // promotion runs at the device's current time, at most 51 draws in all. Writes the running
  // manager's AutoSchedulingSeed and returns the seed.
  static int32_t ChangePromoSeed(bool forcePromo);

  // The same computations on explicit settings (what the ones above do with Settings::Current).
  static std::vector<PromoDefinition> promosInWeek(int64_t weekIdx, const Settings& settings);
  static std::optional<PromoDefinition> GetPromos(const base::DateTime& date,
                                                  const Settings& settings);
  static std::vector<PromoDefinition> GetUpcomingPromos(int weeks, const base::DateTime& now,
                                                        const Settings& settings);
};
