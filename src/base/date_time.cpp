// Calendar arithmetic on tick counts, the device zone, and the date texts. The calendar
// conversions are the usual era-based civil-date algorithms on days since 0001-01-01.
#include "base/date_time.h"

#include "base/ascii.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace base {
namespace {

// Ticks count days from 0001-01-01 while the civil-date helpers count from 1970-01-01; this
// constant converts between the two. The division is exact because the epoch falls on midnight.
constexpr int64_t kDaysTo1970 = DateTime::kUnixEpochTicks / TimeSpan::kTicksPerDay;  // 719162

// Process-wide state, written by SetLocalOffsetOverride and consulted first by both offset
// lookups. Being function-local, it is constructed on first use, whatever the order of static
// initialisation.
std::optional<TimeSpan>& OffsetOverride() {
  static std::optional<TimeSpan> value;
  return value;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The computation uses years that start in March, so a leap day is the last day of its year.
  // January and February therefore belong to the year before.
  y -= m <= 2;
  // An era is 400 years, or 146097 days. Subtracting 399 makes the division round down for
  // negative years, which keeps yoe within 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // (153 * mp + 2) / 5 is the number of days before month mp counted from March: April is 1 and
  // gives 155 / 5 = 31.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day count from 0000-03-01 to 1970-01-01. For 1970-01-01 itself, era 4 and doe
  // 135080 give 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
  int year;
  int month;
  int day;
};

// Inverse of DaysFromCivil, working back through the same March-based eras.
Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last term matters on the final day of an
  // era: doe 146096 gives 145999 / 365 = 399, where without it the result would be year 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // Month indexes 0..9 are March to December, and 10 and 11 are January and February, for which
  // the return line adds back the year borrowed by the March-based count.
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Midnight of a date in ticks, with 0001-01-01 giving 0. The month is tested before DaysInMonth is
// called, since that function throws its own error for a bad month.
int64_t TicksOfDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DateTime::DaysInMonth(year, month))
    throw std::out_of_range("DateTime: invalid date");
  return (DaysFromCivil(year, month, day) + kDaysTo1970) * TimeSpan::kTicksPerDay;
}

// The largest accepted time is 23:59:59.999, so adding the result to a date never reaches the next
// day. A leap second written as 60 is refused.
int64_t TicksOfTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999)
    throw std::out_of_range("DateTime: invalid time of day");
  return hour * TimeSpan::kTicksPerHour + minute * TimeSpan::kTicksPerMinute +
         second * TimeSpan::kTicksPerSecond + millisecond * TimeSpan::kTicksPerMillisecond;
}

// The system zone's offset at the UTC instant [utcTicks].
TimeSpan SystemOffsetAtUtc(int64_t utcTicks) {
  int64_t seconds = (utcTicks - DateTime::kUnixEpochTicks) / TimeSpan::kTicksPerSecond;
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  // localtime_r fills the caller's own struct instead of a shared one. When the conversion fails,
  // the offset is zero and local time equals UTC.
  if (localtime_r(&t, &local) == nullptr) return TimeSpan();
  return TimeSpan(static_cast<int64_t>(local.tm_gmtoff) * TimeSpan::kTicksPerSecond);
}

// An override applies to every instant alike, so daylight saving plays no part while one is set.
TimeSpan OffsetAtUtc(int64_t utcTicks) {
  if (OffsetOverride()) return *OffsetOverride();
  return SystemOffsetAtUtc(utcTicks);
}

// The offset in effect at a local wall-clock reading: found from the offset at the reading
// taken as UTC, then corrected once, which settles except inside a daylight-saving jump.
TimeSpan OffsetAtLocal(int64_t localTicks) {
  if (OffsetOverride()) return *OffsetOverride();
  // Example for a zone at +1, moving to +2 at 01:00 UTC: a reading of 01:30 that night, taken as
  // UTC, guesses +2. The second lookup, at 23:30 UTC the day before, gives the right +1.
  TimeSpan guess = SystemOffsetAtUtc(localTicks);
  return SystemOffsetAtUtc(localTicks - guess.Ticks());
}

// Keeps zone conversions from throwing at the ends of the range: MinValue taken as local time east
// of UTC would need negative ticks and stays at 0 instead.
int64_t Clamp(int64_t ticks) {
  return ticks < 0 ? 0 : ticks > DateTime::kMaxTicks ? DateTime::kMaxTicks : ticks;
}

// Runs in the constructor's initialiser, so no DateTime ever holds ticks outside the range.
int64_t CheckedTicks(int64_t ticks) {
  if (ticks < 0 || ticks > DateTime::kMaxTicks)
    throw std::out_of_range("DateTime: value outside 0001-01-01..9999-12-31");
  return ticks;
}

// Turns a fractional amount into ticks of whole milliseconds, rounding half away from zero: 1.5 ms
// becomes 2 and -1.5 ms becomes -2.
int64_t MillisTicks(double value, double millisPerUnit) {
  if (!std::isfinite(value)) throw std::out_of_range("DateTime: non-finite interval");
  double millis = value * millisPerUnit;
  millis += millis >= 0 ? 0.5 : -0.5;
  // The limit is the length of the whole calendar range, 3652059 days in milliseconds. It must be
  // tested before the cast, which is undefined for a double too large for int64_t, and it also
  // keeps the tick product from overflowing.
  if (std::fabs(millis) > 315537897600000.0) throw std::out_of_range("DateTime: interval too long");
  return static_cast<int64_t>(millis) * TimeSpan::kTicksPerMillisecond;
}

// Indexed by month - 1, both for reading and for writing dates.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Must stay in the order of the DayOfWeek enum, whose value is used as the index in
// ToRfc1123String.
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// A small cursor over the date texts.
class Reader {
 public:
  // Only a view is kept, so the text must outlive the reader. Failed reads do not move the cursor
  // back; the parsers give up at the first failure instead of retrying.
  explicit Reader(std::string_view text) : s_(text) {}
  bool AtEnd() const { return i_ == s_.size(); }
  // The '\0' returned at the end is neither a digit nor a letter, so the digit readers need no
  // bounds check of their own. For the same reason Eat must not be asked for '\0'.
  char Peek() const { return AtEnd() ? '\0' : s_[i_]; }
  bool Eat(char c) {
    if (Peek() != c) return false;
    ++i_;
    return true;
  }
  void SkipSpaces() {
    while (!AtEnd() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  // Exactly [count] digits.
  bool Digits(int count, int& out) {
    out = 0;
    for (int k = 0; k < count; ++k) {
      if (!std::isdigit(static_cast<unsigned char>(Peek()))) return false;
      out = out * 10 + (s_[i_++] - '0');
    }
    return true;
  }
  // Between [min] and [max] digits; returns how many were read (0 on failure).
  int DigitsUpTo(int min, int max, int& out) {
    // Reads greedily and stops after max digits, leaving any further ones for the next step. Since
    // 0 means failure, min has to be at least 1.
    out = 0;
    int n = 0;
    while (n < max && std::isdigit(static_cast<unsigned char>(Peek()))) {
      out = out * 10 + (s_[i_++] - '0');
      ++n;
    }
    return n >= min ? n : 0;
  }
  // Gives an empty view when no letter follows, which the name lookups then reject.
  std::string_view Word() {
    size_t start = i_;
    while (!AtEnd() && std::isalpha(static_cast<unsigned char>(s_[i_]))) ++i_;
    return s_.substr(start, i_ - start);
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
};

// Returns 1..12, or 0 for an unknown name, which callers test as false.
int MonthOf(std::string_view word) {
  for (int m = 0; m < 12; ++m)
    if (EqualsIgnoreCaseAscii(word, kMonths[m])) return m + 1;
  return 0;
}

bool IsWeekday(std::string_view word) {
  static const char* const kLong[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
  for (int d = 0; d < 7; ++d)
    if (EqualsIgnoreCaseAscii(word, kDays[d]) || EqualsIgnoreCaseAscii(word, kLong[d])) return true;
  return false;
}

// Checks only the shape "HH:mm:ss"; MakeUtc checks the ranges. After a failure the later outputs
// may be unset and must not be used.
bool ReadClock(Reader& r, int& h, int& m, int& s) {
  return r.Digits(2, h) && r.Eat(':') && r.Digits(2, m) && r.Eat(':') && r.Digits(2, s);
}

// "GMT", "UTC", "UT", "Z", "+hhmm", "-hhmm", or nothing; the offset in minutes east of UTC.
bool ReadHttpZone(Reader& r, int& offsetMinutes) {
  offsetMinutes = 0;
  r.SkipSpaces();
  if (r.AtEnd()) return true;
  char sign = r.Peek();
  if (sign == '+' || sign == '-') {
    r.Eat(sign);
    int hh, mm;
    if (!r.Digits(2, hh) || !r.Digits(2, mm) || mm > 59) return false;
    // "-0530" gives -(5 * 60 + 30) = -330.
    offsetMinutes = (sign == '-' ? -1 : 1) * (hh * 60 + mm);
  } else {
    std::string_view zone = r.Word();
    if (!EqualsIgnoreCaseAscii(zone, "GMT") && !EqualsIgnoreCaseAscii(zone, "UTC") &&
        !EqualsIgnoreCaseAscii(zone, "UT") && !EqualsIgnoreCaseAscii(zone, "Z"))
      return false;
  }
  r.SkipSpaces();
  return r.AtEnd();
}

std::optional<DateTime> MakeUtc(int year, int month, int day, int h, int m, int s,
                                int offsetMinutes) {
  // Testing the fields here keeps the two tick helpers from throwing on bad header text. The
  // fields come from digit readers and cannot be negative, so the time needs only upper limits.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DateTime::DaysInMonth(year, month) || h > 23 || m > 59 || s > 59)
    return std::nullopt;
  int64_t ticks = TicksOfDate(year, month, day) + TicksOfTime(h, m, s, 0) -
                  offsetMinutes * TimeSpan::kTicksPerMinute;
  // The offset can push a valid date past either end, as with 0001-01-01 00:00 at +0100, and the
  // constructor would throw for that.
  if (ticks < 0 || ticks > DateTime::kMaxTicks) return std::nullopt;
  return DateTime(ticks, DateTimeKind::Utc);
}

}  // namespace

DateTime::DateTime(int64_t ticks, DateTimeKind kind) : ticks_(CheckedTicks(ticks)), kind_(kind) {}

DateTime::DateTime(int year, int month, int day, DateTimeKind kind)
    : ticks_(TicksOfDate(year, month, day)), kind_(kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second,
                   DateTimeKind kind)
    : DateTime(year, month, day, hour, minute, second, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : ticks_(TicksOfDate(year, month, day) + TicksOfTime(hour, minute, second, millisecond)),
      kind_(kind) {}

// Negative counts reach back before 1970: -1 is 1969-12-31T23:59:59.999.
DateTime DateTime::FromUnixMilliseconds(int64_t milliseconds) {
  return DateTime(kUnixEpochTicks + milliseconds * TimeSpan::kTicksPerMillisecond,
                  DateTimeKind::Utc);
}

DateTime DateTime::FromUnixSeconds(int64_t seconds) {
  return DateTime(kUnixEpochTicks + seconds * TimeSpan::kTicksPerSecond, DateTimeKind::Utc);
}

// Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
bool DateTime::IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
  static const int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) throw std::out_of_range("DateTime: invalid month");
  return month == 2 && IsLeapYear(year) ? 29 : kDaysIn[month - 1];
}

// Ticks are never negative, so the division rounds down to whole days. Year, Month and Day each
// repeat the full conversion.
int DateTime::Year() const {
  return CivilFromDays(ticks_ / TimeSpan::kTicksPerDay - kDaysTo1970).year;
}
int DateTime::Month() const {
  return CivilFromDays(ticks_ / TimeSpan::kTicksPerDay - kDaysTo1970).month;
}
int DateTime::Day() const {
  return CivilFromDays(ticks_ / TimeSpan::kTicksPerDay - kDaysTo1970).day;
}

// Counts from 1, so 31 December is 365, or 366 in a leap year.
int DateTime::DayOfYear() const {
  int64_t days = ticks_ / TimeSpan::kTicksPerDay;
  return static_cast<int>(days - (DaysFromCivil(Year(), 1, 1) + kDaysTo1970)) + 1;
}

base::DayOfWeek DateTime::DayOfWeek() const {
  // 0001-01-01 was a Monday.
  return static_cast<base::DayOfWeek>((ticks_ / TimeSpan::kTicksPerDay + 1) % 7);
}

DateTime DateTime::Date() const {
  return DateTime(ticks_ - ticks_ % TimeSpan::kTicksPerDay, kind_);
}

// The division cuts toward zero: part of a millisecond is rounded down after 1970 and up before
// it.
int64_t DateTime::ToUnixMilliseconds() const {
  return (ticks_ - kUnixEpochTicks) / TimeSpan::kTicksPerMillisecond;
}

DateTime DateTime::Add(TimeSpan span) const {
  return AddTicks(span.Ticks());
}
// The other Add methods for spans and fixed units end here, so the constructor's range check
// covers them all.
DateTime DateTime::AddTicks(int64_t ticks) const {
  return DateTime(ticks_ + ticks, kind_);
}
DateTime DateTime::AddMilliseconds(double v) const {
  return AddTicks(MillisTicks(v, 1.0));
}
DateTime DateTime::AddSeconds(double v) const {
  return AddTicks(MillisTicks(v, 1000.0));
}
DateTime DateTime::AddMinutes(double v) const {
  return AddTicks(MillisTicks(v, 60000.0));
}
DateTime DateTime::AddHours(double v) const {
  return AddTicks(MillisTicks(v, 3600000.0));
}
// A day is a fixed 24 hours of ticks. The zone is not consulted, so a local value keeps its clock
// reading across a daylight-saving change.
DateTime DateTime::AddDays(double v) const {
  return AddTicks(MillisTicks(v, 86400000.0));
}

DateTime DateTime::AddMonths(int months) const {
  if (months < -120000 || months > 120000) throw std::out_of_range("DateTime: months out of range");
  // Months are counted from year 0. 31 January 2024 plus one month gives 24289, which splits into
  // year 2024 and month 2, and the day becomes min(31, 29) = 29.
  int total = Year() * 12 + (Month() - 1) + months;
  int year = total / 12;
  int month = total % 12 + 1;
  // Must come before DaysInMonth: a negative total can leave a month below 1, but its year is then
  // below 1 too and is rejected here.
  if (year < 1 || year > 9999) throw std::out_of_range("DateTime: year out of range");
  int day = std::min(Day(), DaysInMonth(year, month));
  return DateTime(TicksOfDate(year, month, day) + ticks_ % TimeSpan::kTicksPerDay, kind_);
}

// The limit of 10000 years matches the 120000 months AddMonths accepts. 29 February lands on 28
// February when the target year is not a leap year.
DateTime DateTime::AddYears(int years) const {
  if (years < -10000 || years > 10000) throw std::out_of_range("DateTime: years out of range");
  return AddMonths(years * 12);
}

DateTime DateTime::ToUniversalTime() const {
  if (kind_ == DateTimeKind::Utc) return *this;
  return DateTime(Clamp(ticks_ - OffsetAtLocal(ticks_).Ticks()), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
  if (kind_ == DateTimeKind::Local) return *this;
  return DateTime(Clamp(ticks_ + OffsetAtUtc(ticks_).Ticks()), DateTimeKind::Local);
}

TimeSpan DateTime::LocalOffset() const {
  return kind_ == DateTimeKind::Utc ? OffsetAtUtc(ticks_) : OffsetAtLocal(ticks_);
}

// Existing local values keep their ticks, but their offset is looked up when needed, so a change
// here alters the UTC instant they convert to and the offset they are written with.
void DateTime::SetLocalOffsetOverride(std::optional<TimeSpan> offset) {
  OffsetOverride() = offset;
}

std::string DateTime::ToIsoString() const {
  // No zone is written whatever the kind, so a zero value reads back as unspecified.
  if (ticks_ == 0) return "0001-01-01T00:00:00";
  char buf[48];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", Year(), Month(), Day(),
                        Hour(), Minute(), Second());
  if (int64_t fraction = ticks_ % TimeSpan::kTicksPerSecond; fraction != 0) {
    int digits = 7;
    // Each zero removed also narrows the field, so leading zeros survive: 50000 ticks end as 5
    // with 3 digits, written ".005". The loop ends because the fraction is not zero.
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    n += std::snprintf(buf + n, sizeof buf - n, ".%0*lld", digits, (long long)fraction);
  }
  if (kind_ == DateTimeKind::Utc) {
    std::snprintf(buf + n, sizeof buf - n, "Z");
  } else if (kind_ == DateTimeKind::Local) {
    int64_t minutes = LocalOffset().Ticks() / TimeSpan::kTicksPerMinute;
    // The sign is taken off first so that hours and minutes both print as positive: -90 minutes
    // becomes "-01:30", and -30 keeps its minus as "-00:30".
    char sign = minutes < 0 ? '-' : '+';
    if (minutes < 0) minutes = -minutes;
    std::snprintf(buf + n, sizeof buf - n, "%c%02lld:%02lld", sign, (long long)(minutes / 60),
                  (long long)(minutes % 60));
  }
  return buf;
}

std::optional<DateTime> DateTime::ParseIso(std::string_view text) {
  Reader r(text);
  int year, month, day, hour = 0, minute = 0, second = 0;
  if (!r.Digits(4, year) || !r.Eat('-') || !r.Digits(2, month) || !r.Eat('-') || !r.Digits(2, day))
    return std::nullopt;
  int64_t fractionTicks = 0;
  // The time is optional, and so are its seconds: "2026-12-22T10:15" is accepted.
  if (r.Eat('T')) {
    if (!r.Digits(2, hour) || !r.Eat(':') || !r.Digits(2, minute)) return std::nullopt;
    if (r.Eat(':')) {
      if (!r.Digits(2, second)) return std::nullopt;
      if (r.Eat('.')) {
        // Seven digits are ticks; further digits are below a tick and dropped.
        int digits = 0;
        while (std::isdigit(static_cast<unsigned char>(r.Peek()))) {
          int d = r.Peek() - '0';
          r.Eat(r.Peek());
          if (digits < 7) fractionTicks = fractionTicks * 10 + d;
          ++digits;
        }
        if (digits == 0) return std::nullopt;
        // Scales a short fraction up to ticks: ".25" reads as 25 and is multiplied by 10 five
        // times, giving 2500000.
        for (int k = digits; k < 7; ++k) fractionTicks *= 10;
      }
    }
  }
  // Has to precede the tick helpers, which throw on bad fields, whereas this function reports them
  // as nullopt.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  int64_t wall =
      TicksOfDate(year, month, day) + TicksOfTime(hour, minute, second, 0) + fractionTicks;

  if (r.AtEnd()) return DateTime(wall, DateTimeKind::Unspecified);
  if (r.Eat('Z') || r.Eat('z')) {
    if (!r.AtEnd()) return std::nullopt;
    return DateTime(wall, DateTimeKind::Utc);
  }
  char sign = r.Peek();
  if (sign != '+' && sign != '-') return std::nullopt;
  r.Eat(sign);
  int oh, om = 0;
  if (!r.Digits(2, oh)) return std::nullopt;
  if (!r.AtEnd()) {
    // The result is ignored because the colon is optional.
    r.Eat(':');
    if (!r.Digits(2, om) || !r.AtEnd()) return std::nullopt;
  }
  if (oh > 14 || om > 59) return std::nullopt;
  int64_t utc = wall - (sign == '-' ? -1 : 1) *
                           (oh * TimeSpan::kTicksPerHour + om * TimeSpan::kTicksPerMinute);
  if (utc < 0 || utc > kMaxTicks) return std::nullopt;
  // The instant is kept but the written offset is not: "12:00+05:00" is 07:00 UTC and becomes
  // 09:00 on a device at +02:00.
  return DateTime(utc, DateTimeKind::Utc).ToLocalTime();
}

namespace {

// The part of an RFC 1123 date after the day of the month: " MMM yyyy HH:mm:ss zone".
std::optional<DateTime> ReadMonthYearClockZone(Reader& r, int day) {
  int year, h, m, s, offset;
  r.SkipSpaces();
  int month = MonthOf(r.Word());
  r.SkipSpaces();
  if (!month || !r.Digits(4, year)) return std::nullopt;
  r.SkipSpaces();
  if (!ReadClock(r, h, m, s) || !ReadHttpZone(r, offset)) return std::nullopt;
  return MakeUtc(year, month, day, h, m, s, offset);
}

}  // namespace

// The form is chosen from the start of the text. A word followed by a comma means RFC 1123 or RFC
// 850, a word without one means asctime, and a digit means RFC 1123 without its weekday.
std::optional<DateTime> DateTime::ParseRfc1123(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  Reader r(text);
  int day, year, h, m, s, offset;
  if (std::isalpha(static_cast<unsigned char>(r.Peek()))) {
    std::string_view first = r.Word();
    if (r.Eat(',')) {
      if (!IsWeekday(first)) return std::nullopt;
      r.SkipSpaces();
      if (!r.DigitsUpTo(1, 2, day)) return std::nullopt;
      // A dash right after the day is what tells RFC 850 from RFC 1123.
      if (r.Eat('-')) {
        // RFC 850: dd-MMM-yy; a two-digit year is taken in 1950..2049.
        int month = MonthOf(r.Word());
        int yy;
        if (!month || !r.Eat('-') || !r.Digits(2, yy)) return std::nullopt;
        year = yy < 50 ? 2000 + yy : 1900 + yy;
        r.SkipSpaces();
        if (!ReadClock(r, h, m, s) || !ReadHttpZone(r, offset)) return std::nullopt;
        return MakeUtc(year, month, day, h, m, s, offset);
      }
      return ReadMonthYearClockZone(r, day);
    }
    // asctime: "ddd MMM d HH:mm:ss yyyy", always UTC.
    if (!IsWeekday(first)) return std::nullopt;
    r.SkipSpaces();
    int month = MonthOf(r.Word());
    r.SkipSpaces();
    // asctime pads a one-digit day with a second space, hence the space skipping and the one or
    // two digits.
    if (!month || !r.DigitsUpTo(1, 2, day)) return std::nullopt;
    r.SkipSpaces();
    if (!ReadClock(r, h, m, s)) return std::nullopt;
    r.SkipSpaces();
    if (!r.Digits(4, year)) return std::nullopt;
    r.SkipSpaces();
    if (!r.AtEnd()) return std::nullopt;
    return MakeUtc(year, month, day, h, m, s, 0);
  }
  // RFC 1123 without the weekday.
  if (!r.DigitsUpTo(1, 2, day)) return std::nullopt;
  return ReadMonthYearClockZone(r, day);
}

std::string DateTime::ToRfc1123String() const {
  // An unspecified value is written as it stands, without conversion.
  DateTime u = kind_ == DateTimeKind::Local ? ToUniversalTime() : *this;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                kDays[static_cast<int>(u.DayOfWeek())], u.Day(), kMonths[u.Month() - 1], u.Year(),
                u.Hour(), u.Minute(), u.Second());
  return buf;
}

// Leaves out the kind and any fraction of a second, so the value cannot be fully restored from
// this text.
std::string DateTime::ToString() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", Month(), Day(), Year(), Hour(),
                Minute(), Second());
  return buf;
}

}  // namespace base
