/*
 * Computes the promotion timetable from a seed and a week number, drawing a week afresh whenever
 * it is needed. Date queries find the week index, have that week's promotions drawn and filter
 * them by time; the overloads without Settings first take the manager's current values. All draws
 * share one global generator, so promosInWeek seeds it first, and the order of draws is part of
 * the result: moving or adding one changes the timetable.
 */
#include "config/auto_promo_schedule.h"

#include "base/time_span.h"
#include "economy/idle_game_save_base.h"
#include "economy/idle_manager_base.h"
#include "platform/clock.h"
#include "platform/engine/log.h"
#include "platform/random.h"

#include <stdexcept>
#include <utility>

namespace {

constexpr int64_t kTicksPerWeek = 7 * base::TimeSpan::kTicksPerDay;

// The generator's seed for a 32-bit seed value: the same bits on every platform.
void Reseed(int32_t seed) {
  // Going through uint32_t avoids sign extension: -1 becomes 4294967295 rather than 64 set bits.
  platform::Random::Shared().Reseed(static_cast<uint64_t>(static_cast<uint32_t>(seed)));
}

}  // namespace

AutoPromoSchedule::Settings AutoPromoSchedule::Settings::Current() {
  Settings s;
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (!manager) return s;
  s.AutoSchedulingSeed = manager->AutoSchedulingSeed;
  s.PromosPerWeek = manager->PromosPerWeek;
  s.StartPromoDuration = manager->StartPromoDuration;
  s.StarterPromoValues = manager->StarterPromoValues;
  if (IdleGameSaveBase* save = manager->GetSave())
    s.InstalledInternetTime = save->InstalledInternetTime;
  return s;
}

int64_t AutoPromoSchedule::WeekIndex(const base::DateTime& dt) {
  int64_t ticks = dt.Ticks() - RefMonday().Ticks();
  int64_t weeks = ticks / kTicksPerWeek;
  // Division truncates toward zero: one tick before RefMonday gives 0 with remainder -1, lowered
  // to week -1, while exactly one week before is already -1.
  if (ticks % kTicksPerWeek != 0 && ticks < 0) --weeks;  // rounded down, also before week 0
  return weeks;
}

base::DateTime AutoPromoSchedule::IndexToWeek(int64_t index) {
  return RefMonday().AddDays(7.0 * static_cast<double>(index));
}

PromoDefinition AutoPromoSchedule::CreatePromo() {
  platform::Random& random = platform::Random::Shared();
  // Range excludes its upper bound, so mask is 1 to 6: one or two of the three slots get a bonus,
  // never all.
  int mask = random.Range(1, 7);
  int bonus = 5 * random.Range(3, 6);
  PromoDefinition p;
  p.percentBonus = {0, 0, 0};
  for (int slot = 2; slot >= 0; --slot) {
    if ((mask & (1 << slot)) == 0) continue;
    p.percentBonus[static_cast<size_t>(slot)] = bonus;
    // A second filled slot gets 5 or 10 less; from the smallest start, 15, at least 5 remains.
    bonus -= 5 * random.Range(1, 3);
  }
  return p;
}

std::vector<PromoDefinition> AutoPromoSchedule::promosInWeek(int64_t weekIdx,
                                                             const Settings& settings) {
  // Must precede the loop that fills days, which for 7 would write past the fifth element.
  if (settings.PromosPerWeek > 6) throw std::out_of_range("PromosPerWeek must be between 0 and 6");
  Reseed(static_cast<int32_t>(static_cast<uint32_t>(settings.AutoSchedulingSeed) +
                              static_cast<uint32_t>((weekIdx * 45) % 9999)));
  platform::Random& random = platform::Random::Shared();
  bool days[5] = {false, false, false, false, false};
  for (int i = 0; i < settings.PromosPerWeek - 1; ++i) days[i] = true;
  // Swapping only moves flags, so the number of chosen weekdays is unchanged.
  for (int i = 0; i < 5; ++i) std::swap(days[i], days[random.Range(0, 5)]);

  const base::DateTime weekStart = IndexToWeek(weekIdx);
  std::vector<PromoDefinition> promos;
  for (int i = 0; i < 5; ++i) {
    if (!days[i]) continue;
    PromoDefinition p = CreatePromo();
    // Counted in half-hours: 16 to 24 gives a start from 8:00 to 12:00, before the 22:00 end.
    int h = random.Range(16, 25);
    p.StartTime = weekStart.AddDays(i).AddHours(h * 0.5);
    p.EndTime = weekStart.AddDays(i).AddHours(22);
    promos.push_back(std::move(p));
  }
  PromoDefinition weekend = CreatePromo();
  int h = random.Range(16, 25);
  weekend.StartTime = weekStart.AddDays(5).AddHours(h * 0.5);
  weekend.EndTime = weekStart.AddDays(6).AddHours(22);
  promos.push_back(std::move(weekend));

  platform::Random::Shared().Reseed(static_cast<uint64_t>(platform::Clock::Instance().TickCount()));
  return promos;
}

std::optional<PromoDefinition> AutoPromoSchedule::GetPromos(const base::DateTime& date,
                                                            const Settings& settings) {
  const base::DateTime& installed = settings.InstalledInternetTime;
  if ((date - installed).TotalHours() <= settings.StartPromoDuration) {
    PromoDefinition starter;
    starter.StartTime = installed;
    starter.EndTime = installed.AddHours(settings.StartPromoDuration);
    starter.percentBonus = settings.StarterPromoValues;
    return starter;
  }
  // One week is enough to search: its last promotion ends on Sunday at 22:00, and none overlap, so
  // at most one matches.
  for (PromoDefinition& p : promosInWeek(WeekIndex(date), settings))
    if (p.StartTime <= date && date <= p.EndTime) return std::move(p);
  return std::nullopt;
}

std::vector<PromoDefinition> AutoPromoSchedule::GetUpcomingPromos(int weeks,
                                                                  const base::DateTime& now,
                                                                  const Settings& settings) {
  std::vector<PromoDefinition> upcoming;
  const int64_t week = WeekIndex(now);
  // With weeks = 0 only the current week is searched; results come out in order of start time.
  for (int i = 0; i <= weeks; ++i)
    for (PromoDefinition& p : promosInWeek(week + i, settings))
      if (p.StartTime > now) upcoming.push_back(std::move(p));
  return upcoming;
}

std::vector<PromoDefinition> AutoPromoSchedule::promosInWeek(int64_t weekIdx) {
  return promosInWeek(weekIdx, Settings::Current());
}

std::optional<PromoDefinition> AutoPromoSchedule::GetPromos(const base::DateTime& date) {
  return GetPromos(date, Settings::Current());
}

std::vector<PromoDefinition> AutoPromoSchedule::GetUpcomingPromos(int weeks,
                                                                  const base::DateTime& now) {
  return GetUpcomingPromos(weeks, now, Settings::Current());
}

int32_t AutoPromoSchedule::ChangePromoSeed(bool forcePromo) {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  Settings settings = Settings::Current();
  int32_t seed = settings.AutoSchedulingSeed;
  for (int draw = 0; draw < 51; ++draw) {
    seed = platform::Random::Shared().Range(1, 1000000);
    settings.AutoSchedulingSeed = seed;
    if (manager) manager->AutoSchedulingSeed = seed;
    // GetPromos reads the local settings, so the check works without a manager too; during the
    // starter period the first draw is accepted.
    if (!forcePromo || GetPromos(platform::Clock::Instance().Now(), settings)) break;
  }
  engine::Log::Info("AutoSchedulingSeed = " + std::to_string(seed));
  return seed;
}
