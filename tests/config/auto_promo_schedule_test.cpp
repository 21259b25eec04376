// The weekly promotion timetable: drawn per week from the seed, the same at every call, with
// the starter promotion first after installation.
#include "config/auto_promo_schedule.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/service_slot.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using base::DateTime;
using Settings = AutoPromoSchedule::Settings;

// Renders the start, the end and the bonus slots as one line, so comparing two texts compares a
// whole promotion and a failed check prints it readably. The bonus part begins at the first '[',
// which the shape comparison further down searches for.
std::string Text(const PromoDefinition& p) {
  std::string out = p.StartTime.ToString() + " - " + p.EndTime.ToString() + " [";
  for (size_t i = 0; i < p.percentBonus.size(); ++i)
    out += (i ? "," : "") + std::to_string(p.percentBonus[i]);
  return out + "]";
}

// Keeps the order of the promotions, so comparing two results also checks their order.
std::vector<std::string> Texts(const std::vector<PromoDefinition>& promos) {
  std::vector<std::string> out;
  for (const PromoDefinition& p : promos) out.push_back(Text(p));
  return out;
}

class AutoPromoScheduleTest : public ::testing::Test {
 protected:
  // The installation lies years before the scheduled weeks checked with the default settings (week
  // 300 begins on 2025-05-26). A date inside the starter window, or before the installation, would
  // yield the starter promotion instead of the timetable.
  AutoPromoScheduleTest() { settings.InstalledInternetTime = DateTime(2020, 1, 1); }

  // Kept as a member besides the slot so that tests can move the time. It must be declared before
  // clockSlot_, which is initialized from it.
  std::shared_ptr<platform::FakeClock> clock_ =
      std::make_shared<platform::FakeClock>(DateTime(2026, 3, 3, 9, 0, 0, base::DateTimeKind::Utc));
  platform::ScopedService<platform::Clock> clockSlot_{clock_};
  platform::ScopedService<platform::Random> randomSlot_{std::make_shared<platform::Random>(1)};
  Settings settings;
};

// Week 0 begins on Monday 2019-08-26, and the index rounds down, not toward zero. 2019-08-25 23:00
// is one hour before the reference and belongs to week -1; 2019-08-18 23:00 is seven days and one
// hour before it and belongs to week -2.
TEST_F(AutoPromoScheduleTest, WeeksCountFromTheReferenceMonday) {
  struct Case {
    DateTime date;
    int64_t week;
  } cases[] = {
      {DateTime(2019, 8, 26), 0},  {DateTime(2019, 9, 1, 23, 59, 59), 0},
      {DateTime(2019, 9, 2), 1},   {DateTime(2019, 8, 25, 23, 0, 0), -1},
      {DateTime(2019, 8, 19), -1}, {DateTime(2019, 8, 18, 23, 0, 0), -2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AutoPromoSchedule::WeekIndex(c.date), c.week) << c.date.ToString();
  // The reverse direction returns the Monday at midnight: index 1 is seven days after the
  // reference, index -1 seven days before it.
  EXPECT_EQ(AutoPromoSchedule::IndexToWeek(1), DateTime(2019, 9, 2));
  EXPECT_EQ(AutoPromoSchedule::IndexToWeek(-1), DateTime(2019, 8, 19));
}

TEST_F(AutoPromoScheduleTest, DefaultWeeksHaveTwoWeekdayPromotionsAndTheWeekend) {
  // The days, hours and bonuses are drawn anew for each week, so the rules are checked over a
  // hundred weeks instead of one lucky draw.
  for (int64_t week = 300; week < 400; ++week) {
    std::vector<PromoDefinition> promos = AutoPromoSchedule::promosInWeek(week, settings);
    // Stops the test on a wrong count, because the loop below takes the last entry for the weekend
    // promotion.
    ASSERT_EQ(promos.size(), 3u) << week;
    DateTime monday = AutoPromoSchedule::IndexToWeek(week);
    for (size_t i = 0; i < promos.size(); ++i) {
      const PromoDefinition& p = promos[i];
      bool weekend = i + 1 == promos.size();
      // The cast drops the time of day: a start on Wednesday at 10:30 is 2.4375 days after Monday
      // and gives day 2. Saturday is day 5.
      int day = static_cast<int>((p.StartTime - monday).TotalDays());
      EXPECT_TRUE(weekend ? day == 5 : day < 5) << Text(p);
      if (i > 0 && !weekend) {
        EXPECT_GT(p.StartTime, promos[i - 1].StartTime) << "day order";
      }
      // Start between 08:00 and 12:00 in half hours; end 22:00 (Sunday for the weekend).
      int minutes = p.StartTime.Hour() * 60 + p.StartTime.Minute();
      // Minutes since midnight: 480 is 08:00 and 720 is 12:00, both allowed.
      EXPECT_TRUE(minutes >= 480 && minutes <= 720 && minutes % 30 == 0) << Text(p);
      EXPECT_EQ(p.EndTime, monday.AddDays(weekend ? 6 : day).AddHours(22)) << Text(p);
      // Three slots, never all of them; the highest chosen slot holds 15, 20 or 25 and each
      // lower chosen slot 5 or 10 less than the one above it.
      ASSERT_EQ(p.percentBonus.size(), 3u);
      int chosen = 0;
      int previous = 0;
      // Runs from the highest slot down, so that previous holds the chosen value above the current
      // one. For {10, 0, 20} slot 2 passes as the first chosen value, slot 1 is skipped, and slot
      // 0 passes because 20 - 10 is 10.
      for (int slot = 2; slot >= 0; --slot) {
        int v = p.percentBonus[static_cast<size_t>(slot)];
        if (v == 0) continue;
        // The post-increment makes this true for the first non-zero slot only, while still
        // counting it.
        if (chosen++ == 0)
          EXPECT_TRUE(v == 15 || v == 20 || v == 25) << Text(p);
        else
          EXPECT_TRUE(previous - v == 5 || previous - v == 10) << Text(p);
        // Reached for non-zero slots only, so an empty slot between two chosen ones does not
        // disturb the difference.
        previous = v;
      }
      EXPECT_TRUE(chosen >= 1 && chosen <= 2) << Text(p);
    }
  }
}

TEST_F(AutoPromoScheduleTest, SameSeedAndWeekGiveTheSamePromotions) {
  std::vector<std::string> first = Texts(AutoPromoSchedule::promosInWeek(400, settings));
  // Moves the shared generator on between two identical calls; the timetable has to come from the
  // seed and the week, not from the state that generator was left in.
  platform::Random::Shared().Range(0, 100);  // draws in between do not matter
  EXPECT_EQ(Texts(AutoPromoSchedule::promosInWeek(400, settings)), first);
  // Week 400 of seed 12345 and week 401 draw from different seeds: over many weeks the
  // timetables differ from their neighbours.
  std::set<std::vector<std::string>> seen;
  std::vector<std::string> previous;
  int sameAsPrevious = 0;
  for (int64_t week = 400; week < 420; ++week) {
    std::vector<PromoDefinition> promos = AutoPromoSchedule::promosInWeek(week, settings);
    // Compare the shapes (days, hours, slots), not the dates, which always differ.
    std::vector<std::string> shape;
    DateTime monday = AutoPromoSchedule::IndexToWeek(week);
    // Each entry joins the hours since Monday with the bonus part of the text. A start on Tuesday
    // at 09:30 counts as 33.5 hours in whichever week it falls, so equal timetables of different
    // weeks compare equal.
    for (const PromoDefinition& p : promos)
      shape.push_back(std::to_string((p.StartTime - monday).TotalHours()) +
                      Text(p).substr(Text(p).find('[')));
    // The first week is compared with an empty list and cannot match, so twenty weeks give
    // nineteen comparisons.
    if (shape == previous) ++sameAsPrevious;
    previous = shape;
  }
  // Independent draws may repeat by chance, so up to two equal neighbours are accepted.
  EXPECT_LT(sameAsPrevious, 3);
  // Same week, other seed: the seed alone must be enough to change the timetable.
  settings.AutoSchedulingSeed = 777;
  EXPECT_NE(Texts(AutoPromoSchedule::promosInWeek(400, settings)), first);
}

TEST_F(AutoPromoScheduleTest, TheGeneratorIsReseededFromTheClockAfterAWeek) {
  // Moves the fake clock off its starting time, so the tick count expected below belongs to this
  // moment.
  clock_->AdvanceSeconds(12.345);
  AutoPromoSchedule::promosInWeek(5, settings);
  // promosInWeek leaves the shared generator seeded with the clock's tick count, so a fresh
  // generator with the same seed must give the same next number. A caller therefore loses whatever
  // sequence it had set up in the shared generator.
  platform::Random expected(static_cast<uint64_t>(clock_->TickCount()));
  EXPECT_EQ(platform::Random::Shared().NextUInt64(), expected.NextUInt64());
}

TEST_F(AutoPromoScheduleTest, PromosPerWeek) {
  struct Case {
    int perWeek;
    size_t promos;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {4, 4}, {6, 6}, {-3, 1}};
  // Zero and negative settings still give one promotion; from 1 to 6 the result has as many
  // entries as the setting says.
  for (const Case& c : cases) {
    settings.PromosPerWeek = c.perWeek;
    EXPECT_EQ(AutoPromoSchedule::promosInWeek(321, settings).size(), c.promos) << c.perWeek;
  }
  // Six fills the five weekdays and the weekend, and seven is refused with an exception instead of
  // being cut down. GetPromos passes the same exception on, since its date lies outside the
  // starter window and needs the timetable.
  settings.PromosPerWeek = 7;
  EXPECT_THROW(AutoPromoSchedule::promosInWeek(321, settings), std::out_of_range);
  EXPECT_THROW(AutoPromoSchedule::GetPromos(DateTime(2026, 3, 3), settings), std::out_of_range);
}

TEST_F(AutoPromoScheduleTest, StarterPromotionComesFirst) {
  settings.InstalledInternetTime = DateTime(2026, 3, 7, 9, 0, 0);  // a Saturday
  settings.StarterPromoValues = {40, 0, 60};
  // The week of the installation, whose last entry is the weekend promotion that competes with the
  // starter one.
  std::vector<PromoDefinition> week = AutoPromoSchedule::promosInWeek(
      AutoPromoSchedule::WeekIndex(settings.InstalledInternetTime), settings);
  const PromoDefinition& weekend = week.back();
  // Inside the first twelve hours, even while the weekend promotion runs, and before the
  // installation too.
  for (DateTime date : {weekend.StartTime.AddHours(1), settings.InstalledInternetTime.AddHours(12),
                        settings.InstalledInternetTime.AddDays(-3)}) {
    // The window runs from Saturday 09:00 to 21:00. The weekend promotion starts between 08:00 and
    // 12:00, so one hour later is between 09:00 and 13:00 and lies in both. The second date is
    // exactly the end, which still counts.
    std::optional<PromoDefinition> p = AutoPromoSchedule::GetPromos(date, settings);
    ASSERT_TRUE(p) << date.ToString();
    EXPECT_EQ(p->StartTime, settings.InstalledInternetTime);
    EXPECT_EQ(p->EndTime, settings.InstalledInternetTime.AddHours(12));
    EXPECT_EQ(p->percentBonus, (std::vector<int32_t>{40, 0, 60}));
  }
  // After the window the scheduled weekend promotion is back.
  std::optional<PromoDefinition> after =
      AutoPromoSchedule::GetPromos(settings.InstalledInternetTime.AddHours(12.5), settings);
  // Twelve and a half hours after the installation is Saturday 21:30, past the starter window but
  // before the weekend promotion ends on Sunday at 22:00.
  ASSERT_TRUE(after);
  EXPECT_EQ(Text(*after), Text(weekend));
  // The duration is in hours. Twenty hours after the installation is Sunday 05:00: outside a
  // window of 12 hours, inside one of 24.
  settings.StartPromoDuration = 24;
  EXPECT_EQ(AutoPromoSchedule::GetPromos(settings.InstalledInternetTime.AddHours(20), settings)
                ->StartTime,
            settings.InstalledInternetTime);
}

TEST_F(AutoPromoScheduleTest, RunningPromotionsAndTheGapsBetween) {
  const int64_t weekIdx = 350;
  std::vector<PromoDefinition> week = AutoPromoSchedule::promosInWeek(weekIdx, settings);
  for (const PromoDefinition& p : week) {
    // Both ends belong to the promotion, so the exact start and the exact end must find it.
    for (DateTime inside : {p.StartTime, p.EndTime, p.StartTime.AddHours(1)}) {
      std::optional<PromoDefinition> found = AutoPromoSchedule::GetPromos(inside, settings);
      ASSERT_TRUE(found) << inside.ToString();
      EXPECT_EQ(Text(*found), Text(p));
    }
    // One tick beyond either end is already outside. Promotions end at 22:00 and start at 08:00 or
    // later, so no neighbour can cover these moments.
    for (DateTime outside :
         {p.StartTime.AddTicks(-1), p.EndTime.AddTicks(1), p.EndTime.AddHours(1.5)}) {
      std::optional<PromoDefinition> found = AutoPromoSchedule::GetPromos(outside, settings);
      // Just before a start, after an end, and late in the evening: no promotion runs.
      EXPECT_FALSE(found) << Text(p) << " at " << outside.ToString();
    }
  }
  // The weekend one covers Saturday night and Sunday until 22:00.
  const PromoDefinition& weekend = week.back();
  // Hours count from Saturday midnight: 30 is Sunday 06:00 and 46 is Sunday 22:00. The values
  // 45.99 and 46.01 lie 36 seconds on either side of the end.
  DateTime saturday = AutoPromoSchedule::IndexToWeek(weekIdx).AddDays(5);
  for (double hours : {23.0, 30.0, 45.99})
    EXPECT_TRUE(AutoPromoSchedule::GetPromos(saturday.AddHours(hours), settings)) << hours;
  EXPECT_FALSE(AutoPromoSchedule::GetPromos(saturday.AddHours(46.01), settings));
  EXPECT_EQ(weekend.EndTime, saturday.AddHours(46));
}

TEST_F(AutoPromoScheduleTest, UpcomingPromotionsCoverThisWeekAndTheNextOnes) {
  const int64_t weekIdx = 360;
  DateTime monday = AutoPromoSchedule::IndexToWeek(weekIdx);
  std::vector<std::string> expected;
  // The first argument of GetUpcomingPromos counts the weeks after the current one, so 3 covers
  // four weeks, 360 to 363, with three promotions each.
  for (int64_t w = weekIdx; w <= weekIdx + 3; ++w)
    for (const std::string& t : Texts(AutoPromoSchedule::promosInWeek(w, settings)))
      expected.push_back(t);
  EXPECT_EQ(Texts(AutoPromoSchedule::GetUpcomingPromos(3, monday, settings)), expected);
  EXPECT_EQ(expected.size(), 12u);
  // From Saturday noon only the promotions starting later in the week count.
  std::vector<PromoDefinition> fromSaturday =
      AutoPromoSchedule::GetUpcomingPromos(0, monday.AddDays(5).AddHours(12), settings);
  // The weekend promotion starts on Saturday at 12:00 at the latest, so by noon nothing in this
  // week is still to come.
  EXPECT_TRUE(fromSaturday.empty());
  // A count of -1 leaves out even the current week and gives an empty list, not an error.
  EXPECT_TRUE(AutoPromoSchedule::GetUpcomingPromos(-1, monday, settings).empty());
  // The starter promotion is never announced.
  settings.InstalledInternetTime = monday;
  EXPECT_EQ(AutoPromoSchedule::GetUpcomingPromos(0, monday, settings).size(), 3u);
}

TEST_F(AutoPromoScheduleTest, ChangePromoSeedDrawsASeedAndEndsWhenNothingCanRun) {
  // Makes local time equal to UTC, so that 23:00 on the fake clock is also 23:00 local time,
  // whatever zone the machine is in.
  base::DateTime::SetLocalOffsetOverride(base::TimeSpan());
  // A Tuesday at 23:00: no promotion can ever run then, so every draw is tried and refused.
  clock_->Set(DateTime(2026, 3, 3, 23, 0, 0, base::DateTimeKind::Utc));
  // Returning at all is part of the check: the search for a seed with a running promotion has to
  // give up after a limited number of draws and still deliver a seed from 1 to 999999.
  int32_t seed = AutoPromoSchedule::ChangePromoSeed(true);
  EXPECT_GE(seed, 1);
  EXPECT_LT(seed, 1000000);
  seed = AutoPromoSchedule::ChangePromoSeed(false);
  EXPECT_GE(seed, 1);
  // The override is static and would carry over into later tests. The checks above use EXPECT, so
  // a failed one does not return before this line.
  base::DateTime::SetLocalOffsetOverride(std::nullopt);
}

}  // namespace
