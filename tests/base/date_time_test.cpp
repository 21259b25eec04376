/*
 * Checks the date and duration types: calendar fields against ticks, arithmetic, zone conversion,
 * the ISO text used in saves and the dates of HTTP headers. Equality of two DateTime values looks
 * at the ticks and ignores the kind, so tests that care about the kind check it separately. Tests
 * that need a local zone hold a FixedZone for their whole body.
 */
#include "base/date_time.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using base::DateTime;
using base::DateTimeKind;
using base::TimeSpan;

// Pins the device zone so that local texts do not depend on the machine running the tests.
class FixedZone {
 public:
  explicit FixedZone(TimeSpan offset) { DateTime::SetLocalOffsetOverride(offset); }
  // The override is shared by the whole process, so it must be cleared before the next test.
  // Clearing does not bring back an earlier override, so two FixedZone objects must not overlap.
  ~FixedZone() { DateTime::SetLocalOffsetOverride(std::nullopt); }
};

TEST(DateTime, CalendarFieldsRoundTripThroughTicks) {
  struct Case {
    int y, mo, d, h, mi, s, ms;
  };
  // Covers the first and last years of the range, the Unix epoch and 29 February 2000, a leap day
  // because 2000 is divisible by 400.
  for (Case c :
       {Case{1, 1, 1, 0, 0, 0, 0}, Case{1970, 1, 1, 0, 0, 0, 0}, Case{2000, 2, 29, 23, 59, 59, 999},
        Case{2026, 12, 22, 22, 12, 51, 5}, Case{9999, 12, 31, 23, 59, 59, 999}}) {
    DateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
    // Built from the bare tick count, so the fields below can come only from the ticks.
    DateTime back(t.Ticks());
    EXPECT_EQ(back.Year(), c.y);
    EXPECT_EQ(back.Month(), c.mo);
    EXPECT_EQ(back.Day(), c.d);
    EXPECT_EQ(back.Hour(), c.h);
    EXPECT_EQ(back.Minute(), c.mi);
    EXPECT_EQ(back.Second(), c.s);
    EXPECT_EQ(back.Millisecond(), c.ms);
  }
  EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::kUnixEpochTicks);
  EXPECT_EQ(DateTime(2026, 12, 22).DayOfWeek(), base::DayOfWeek::Tuesday);
  EXPECT_EQ(DateTime(2024, 12, 31).DayOfYear(), 366);
  // 2023 is not a leap year. Hour 24 is refused as well, and one tick past the maximum throws
  // instead of wrapping.
  EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
  EXPECT_THROW(DateTime(2023, 1, 1, 24, 0, 0), std::out_of_range);
  EXPECT_THROW(DateTime::MaxValue().AddTicks(1), std::out_of_range);
}

TEST(DateTime, ArithmeticKeepsKindAndDatePartDropsTime) {
  DateTime t(2026, 1, 31, 18, 30, 0, DateTimeKind::Utc);
  // February 2026 has 28 days, so the 31st is pulled back to the 28th and does not spill into
  // March.
  EXPECT_EQ(t.AddMonths(1), DateTime(2026, 2, 28, 18, 30, 0));
  EXPECT_EQ(t.AddMonths(1).Kind(), DateTimeKind::Utc);
  // 18:30 plus six hours is 00:30 on 1 February.
  EXPECT_EQ(t.AddHours(6).Day(), 1);
  EXPECT_EQ(t.Date(), DateTime(2026, 1, 31));
  EXPECT_EQ(t.Date().Kind(), DateTimeKind::Utc);
  EXPECT_EQ((t.AddMinutes(90) - t).TotalMinutes(), 90.0);
  // Fractional units land on whole milliseconds.
  EXPECT_EQ(t.AddSeconds(0.0004).Ticks(), t.Ticks());
  // 0.0015 s is 1.5 ms and rounds up to 2 ms, while the 0.4 ms above rounds down to nothing.
  EXPECT_EQ(t.AddSeconds(0.0015).Ticks() - t.Ticks(), 2 * TimeSpan::kTicksPerMillisecond);
  EXPECT_EQ(TimeSpan::FromMinutes(1.5), TimeSpan(0, 1, 30));
  // The fraction has seven digits because a tick is a ten-millionth of a second: 5 ms is 0050000.
  EXPECT_EQ(TimeSpan(1, 2, 3, 4, 5).ToString(), "1.02:03:04.0050000");
  EXPECT_EQ((-TimeSpan(0, 0, 90)).ToString(), "-00:01:30");
}

TEST(DateTime, LocalConversionsFollowTheDeviceZone) {
  FixedZone zone(TimeSpan(2, 0, 0));
  DateTime utc(2026, 6, 1, 23, 0, 0, DateTimeKind::Utc);
  DateTime local = utc.ToLocalTime();
  EXPECT_EQ(local.Kind(), DateTimeKind::Local);
  // 23:00 UTC plus two hours crosses midnight into 2 June.
  EXPECT_EQ(local, DateTime(2026, 6, 2, 1, 0, 0));
  EXPECT_EQ(local.ToUniversalTime(), utc);
  EXPECT_EQ(local.ToUniversalTime().Kind(), DateTimeKind::Utc);
  EXPECT_EQ(local.LocalOffset(), TimeSpan(2, 0, 0));
  // Unspecified values are taken as UTC going to local and as local going to UTC.
  EXPECT_EQ(DateTime(2026, 6, 1, 12, 0, 0).ToLocalTime().Hour(), 14);
  // Noon read as local time at +02:00 is 10:00 UTC; the line above reads the same noon as UTC and
  // gets 14:00.
  EXPECT_EQ(DateTime(2026, 6, 1, 12, 0, 0).ToUniversalTime().Hour(), 10);
}

TEST(DateTime, SaveTextOfEachKindRoundTrips) {
  FixedZone zone(TimeSpan(2, 0, 0));
  struct Case {
    DateTime value;
    const char* text;
  };
  // WithKind relabels this value without moving the clock, so 09:05:07 appears in the Utc, Local
  // and Unspecified rows alike.
  const DateTime base(2026, 12, 22, 9, 5, 7, DateTimeKind::Unspecified);
  // Trailing zeros of the fraction are dropped: 1,234,500 ticks are 0.1234500 s and are written
  // .12345. A whole second has no fraction at all.
  Case cases[] = {
      {base.WithKind(DateTimeKind::Utc), "2026-12-22T09:05:07Z"},
      {base.WithKind(DateTimeKind::Local), "2026-12-22T09:05:07+02:00"},
      {base, "2026-12-22T09:05:07"},
      {base.AddTicks(1'234'500).WithKind(DateTimeKind::Utc), "2026-12-22T09:05:07.12345Z"},
      {base.AddTicks(1), "2026-12-22T09:05:07.0000001"},
      {base.AddTicks(9'999'999).WithKind(DateTimeKind::Local), "2026-12-22T09:05:07.9999999+02:00"},
      {DateTime(), "0001-01-01T00:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.ToIsoString(), c.text);
    std::optional<DateTime> back = DateTime::ParseIso(c.text);
    ASSERT_TRUE(back) << c.text;
    EXPECT_EQ(back->Ticks(), c.value.Ticks()) << c.text;
    EXPECT_EQ(back->Kind(), c.value.Kind()) << c.text;
  }
  // The zero date has no zone whatever its kind, so an unset date reads back as unset.
  EXPECT_EQ(DateTime(0, DateTimeKind::Utc).ToIsoString(), "0001-01-01T00:00:00");
}

TEST(DateTime, SaveTextWithAnotherOffsetBecomesTheSameInstantInLocalTime) {
  FixedZone zone(TimeSpan(-5, 0, 0));
  std::optional<DateTime> t = DateTime::ParseIso("2026-12-22T10:00:00+01:00");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Kind(), DateTimeKind::Local);
  // 10:00 at +01:00 is 09:00 UTC, which is 04:00 in the pinned zone of -05:00.
  EXPECT_EQ(*t, DateTime(2026, 12, 22, 4, 0, 0));
  EXPECT_EQ(t->ToIsoString(), "2026-12-22T04:00:00-05:00");
  // An offset without a colon is read too: 10:00 at -03:30 is 13:30 UTC.
  EXPECT_EQ(DateTime::ParseIso("2026-12-22T10:00:00-0330")->ToUniversalTime(),
            DateTime(2026, 12, 22, 13, 30, 0));
  EXPECT_EQ(*DateTime::ParseIso("2026-12-22"), DateTime(2026, 12, 22));
  // Digits beyond a tick are dropped, not rounded into the next second.
  EXPECT_EQ(
      DateTime::ParseIso("2026-12-22T10:00:00.123456789Z")->Ticks() % TimeSpan::kTicksPerSecond,
      1'234'567);
}

TEST(DateTime, MalformedSaveTextsAreRejected) {
  // The last text has valid fields, but its offset would put the instant an hour before the
  // earliest date that can be held.
  for (const char* text :
       {"", "2026-12-22T", "2026-13-01T00:00:00", "2026-02-30T00:00:00", "2026-12-22T24:00:00",
        "2026-12-22T10:00:00.Z", "2026-12-22T10:00:00+25:00", "2026-12-22T10:00:00 Z",
        "26-12-22T10:00:00", "2026-12-22T10:00:00Zjunk", "0001-01-01T00:00:00+01:00"})
    EXPECT_FALSE(DateTime::ParseIso(text)) << text;
}

TEST(DateTime, HttpDateHeadersParseAsUtc) {
  const DateTime expected(2026, 12, 22, 22, 12, 51, DateTimeKind::Utc);
  // The forms differ in letter case, outer spaces, a missing weekday, dashes with a two-digit
  // year, and the C asctime layout without a zone. A numeric offset is converted: 23:12:51 +0100
  // is 22:12:51 UTC.
  for (const char* text :
       {"Tue, 22 Dec 2026 22:12:51 GMT", "tue, 22 dec 2026 22:12:51 gmt",
        "  Tue, 22 Dec 2026 22:12:51 GMT  ", "22 Dec 2026 22:12:51 GMT",
        "Tue, 22 Dec 2026 22:12:51 UTC", "Tue, 22 Dec 2026 23:12:51 +0100",
        "Tuesday, 22-Dec-26 22:12:51 GMT", "Tue Dec 22 22:12:51 2026",
        // A weekday that does not match the date is the server's mistake, not a reason to fail.
        "Mon, 22 Dec 2026 22:12:51 GMT"}) {
    std::optional<DateTime> t = DateTime::ParseRfc1123(text);
    ASSERT_TRUE(t) << text;
    EXPECT_EQ(*t, expected) << text;
    EXPECT_EQ(t->Kind(), DateTimeKind::Utc) << text;
  }
  EXPECT_EQ(expected.ToRfc1123String(), "Tue, 22 Dec 2026 22:12:51 GMT");
  // Two-digit years are split between centuries: 99 means 1999, while 26 above means 2026.
  EXPECT_EQ(DateTime(1999, 1, 5, 0, 0, 0, DateTimeKind::Utc),
            *DateTime::ParseRfc1123("Tuesday, 05-Jan-99 00:00:00 GMT"));
}

TEST(DateTime, BadHttpDatesAreRejected) {
  // A weekday may disagree with the date, but it must still be a real day name, so "Xyz" fails.
  // Missing seconds, the zone name PST and text after the zone are refused too.
  for (const char* text : {"", "yesterday", "Tue, 32 Dec 2026 22:12:51 GMT",
                           "Tue, 22 Foo 2026 22:12:51 GMT", "Tue, 22 Dec 2026 22:12 GMT",
                           "Tue, 22 Dec 2026 22:12:51 PST", "Xyz, 22 Dec 2026 22:12:51 GMT",
                           "Tue, 29 Feb 2026 10:00:00 GMT", "Tue, 22 Dec 2026 22:12:51 GMT extra"})
    EXPECT_FALSE(DateTime::ParseRfc1123(text)) << text;
}

}  // namespace
