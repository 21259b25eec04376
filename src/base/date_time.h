// A calendar date and time of day counted in 100-nanosecond ticks since 0001-01-01 00:00:00 of
// the proleptic Gregorian calendar, with a kind telling which clock it belongs to: UTC, the
// device's local time, or unspecified. Invariant: 0 ≤ ticks ≤ MaxValue().Ticks(); every
// operation that would leave that range throws std::out_of_range.
//
// Comparisons and subtraction look at the ticks only, not at the kind, so a UTC and a local value
// of the same wall-clock reading compare equal; convert first when the kinds differ.
//
// Text forms: the save file's ISO 8601 text (both ways, keeping the kind), RFC 1123 for HTTP Date
// headers, and the invariant "MM/dd/yyyy HH:mm:ss" display form.
#pragma once

#include "base/time_span.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

enum class DateTimeKind { Unspecified, Utc, Local };
enum class DayOfWeek { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

class DateTime {
 public:
  static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31T23:59:59.9999999
  // Ticks from 0001-01-01 to the Unix epoch 1970-01-01.
  static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

  constexpr DateTime() = default;
  // Throws std::out_of_range when [ticks] is outside 0..kMaxTicks.
  explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
  // Throws std::out_of_range for an invalid date or time (month 13, 30 February, hour 24).
  DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unspecified);
  DateTime(int year, int month, int day, int hour, int minute, int second,
           DateTimeKind kind = DateTimeKind::Unspecified);
  DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
           DateTimeKind kind = DateTimeKind::Unspecified);

  static DateTime MinValue() { return DateTime(); }
  static DateTime MaxValue() { return DateTime(kMaxTicks, DateTimeKind::Unspecified); }
  // Seconds or milliseconds since 1970-01-01T00:00:00Z, as a UTC value.
  static DateTime FromUnixMilliseconds(int64_t milliseconds);
  static DateTime FromUnixSeconds(int64_t seconds);
  static bool IsLeapYear(int year);
  static int DaysInMonth(int year, int month);

  constexpr int64_t Ticks() const { return ticks_; }
  constexpr DateTimeKind Kind() const { return kind_; }
  int Year() const;
  int Month() const;
  int Day() const;
  int DayOfYear() const;
  base::DayOfWeek DayOfWeek() const;
  int Hour() const { return static_cast<int>(ticks_ / TimeSpan::kTicksPerHour % 24); }
  int Minute() const { return static_cast<int>(ticks_ / TimeSpan::kTicksPerMinute % 60); }
  int Second() const { return static_cast<int>(ticks_ / TimeSpan::kTicksPerSecond % 60); }
  int Millisecond() const {
    return static_cast<int>(ticks_ / TimeSpan::kTicksPerMillisecond % 1000);
  }
  // The same day at 00:00, same kind.
  DateTime Date() const;
  TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::kTicksPerDay); }
  int64_t ToUnixMilliseconds() const;  // of the ticks as they stand, whatever the kind

  // Arithmetic keeps the kind. Fractional units are rounded to the nearest millisecond.
  DateTime Add(TimeSpan span) const;
  DateTime AddTicks(int64_t ticks) const;
  DateTime AddMilliseconds(double value) const;
  DateTime AddSeconds(double value) const;
  DateTime AddMinutes(double value) const;
  DateTime AddHours(double value) const;
  DateTime AddDays(double value) const;
  // Calendar months and years; the day is clamped to the target month (31 Jan + 1 month = 28/29
  // Feb).
  DateTime AddMonths(int months) const;
  DateTime AddYears(int years) const;
  DateTime operator+(TimeSpan span) const { return Add(span); }
  DateTime operator-(TimeSpan span) const { return Add(-span); }
  DateTime& operator+=(TimeSpan span) { return *this = Add(span); }
  DateTime& operator-=(TimeSpan span) { return *this = Add(-span); }
  TimeSpan operator-(const DateTime& other) const { return TimeSpan(ticks_ - other.ticks_); }
  bool operator==(const DateTime& o) const { return ticks_ == o.ticks_; }
  std::strong_ordering operator<=>(const DateTime& o) const { return ticks_ <=> o.ticks_; }

  DateTime WithKind(DateTimeKind kind) const { return DateTime(ticks_, kind); }
  // Conversions between the device's zone and UTC. An unspecified value is taken as local by
  // ToUniversalTime and as UTC by ToLocalTime; a value already of the target kind is unchanged.
  // Near the ends of the range the result is clamped to MinValue/MaxValue.
  DateTime ToUniversalTime() const;
  DateTime ToLocalTime() const;

  // The device zone's offset from UTC in effect at this instant (a UTC value) or at this wall
  // clock reading (a local or unspecified value), daylight saving included.
  TimeSpan LocalOffset() const;
  // Fixes the offset of the "device zone" for the whole process (tests, or a player-chosen
  // zone); nullopt goes back to the system's zone rules. Main thread only.
  static void SetLocalOffsetOverride(std::optional<TimeSpan> offset);

  // The save file's text: "yyyy-MM-ddTHH:mm:ss", then "." and the fraction of a second with up to
  // seven digits and no trailing zeros (nothing when the fraction is zero), then "Z" for UTC, the
  // local offset "+hh:mm"/"-hh:mm" for local, nothing for unspecified. The zero date is always
  // "0001-01-01T00:00:00".
  std::string ToIsoString() const;
  // Reads that text back: "Z" gives a UTC value, an offset gives the same instant as a local
  // value of the device zone, no zone gives an unspecified value. Also accepts a date alone
  // ("2026-12-22"), an offset without colon ("+0200") or hours only ("+02"). nullopt for anything
  // else (out-of-range fields included).
  static std::optional<DateTime> ParseIso(std::string_view text);

  // An HTTP Date header, as a UTC value: RFC 1123 "Tue, 22 Dec 2026 22:12:51 GMT" (also without
  // the weekday, with "UTC", "+0000" or "Z"), RFC 850 "Tuesday, 22-Dec-26 22:12:51 GMT" and the
  // asctime form "Tue Dec 22 22:12:51 2026", as HTTP/1.1 clients must accept. Names are matched
  // without regard to case; a weekday that disagrees with the date is tolerated. nullopt when
  // the text is none of those.
  static std::optional<DateTime> ParseRfc1123(std::string_view text);
  // "ddd, dd MMM yyyy HH:mm:ss GMT" of this value taken as UTC (local values are converted first).
  std::string ToRfc1123String() const;

  // The invariant display form "MM/dd/yyyy HH:mm:ss".
  std::string ToString() const;

 private:
  int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace base
