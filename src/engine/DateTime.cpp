/*
 * Converts between calendar fields, text and a single count of 100 ns ticks. Fields are checked
 * first, then turned into a day number and summed into ticks; reading them back divides the ticks
 * down again, with year, month and day going through one shared split into calendar cycles.
 * Arithmetic on spans stops at the ends of the 64-bit range, and on date-times the result is then
 * clamped to the calendar, so the date-times built here keep their ticks between 0 and MaxTicks.
 */
#include "engine/DateTime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace engine {
namespace {

// 400 * 365 days plus 97 leap days; a plain century has 24 leap days, a plain 4-year cycle has
// one.
constexpr int64_t kDaysPer400Years = 146'097;
constexpr int64_t kDaysPer100Years = 36'524;
constexpr int64_t kDaysPer4Years = 1'461;
constexpr int64_t kDaysPerYear = 365;

// Days before the first of each month, for common and leap years.
constexpr int kDaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

bool Leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days from 0001/01/01 to the first of that month.
int64_t DaysBefore(int year, int month) {
  // Only the full years before this one count. For March 2024, y is 2023: 738395 + 505 - 20 + 5 =
  // 738885 days, plus 60 for January and February of a leap year.
  const int64_t y = year - 1;
  return y * kDaysPerYear + y / 4 - y / 100 + y / 400 + kDaysBeforeMonth[Leap(year) ? 1 : 0][month - 1];
}

bool ValidDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  const auto& table = kDaysBeforeMonth[Leap(year) ? 1 : 0];
  // The table's 13th entry gives December a length too: 365 - 334 = 31.
  return day <= table[month] - table[month - 1];
}

struct Civil {
  int year;
  int month;
  int day;
  int dayOfYear;  // 0-based
};

// Splits a day number into 400-, 100-, 4- and 1-year cycles; the last year of a 4-year cycle and the
// last century of a 400-year cycle carry the extra day, so their counts are clamped.
Civil CivilFromDays(int64_t days) {
  const int64_t n400 = days / kDaysPer400Years;
  days -= n400 * kDaysPer400Years;
  int64_t n100 = days / kDaysPer100Years;
  // The last day of a 400-year cycle, day 146096, divides to 4 here. Clamped to 3 it leaves 36524
  // days, then 24 four-year cycles and 1460 days, where n1 is clamped as well: year 400, day 365
  // counted from 0, 31 December.
  if (n100 == 4) n100 = 3;
  days -= n100 * kDaysPer100Years;
  const int64_t n4 = days / kDaysPer4Years;
  days -= n4 * kDaysPer4Years;
  int64_t n1 = days / kDaysPerYear;
  if (n1 == 4) n1 = 3;
  days -= n1 * kDaysPerYear;
  Civil c{};
  c.year = static_cast<int>(n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1);
  c.dayOfYear = static_cast<int>(days);
  const auto& table = kDaysBeforeMonth[Leap(c.year) ? 1 : 0];
  // No month is longer than 31 days, so this first guess can only be early and the loop only moves
  // forward. Day 59 of a common year guesses month 2, steps to 3 and gives 1 March.
  int month = c.dayOfYear / 31 + 1;  // never past the true month
  while (c.dayOfYear >= table[month]) ++month;
  c.month = month;
  c.day = c.dayOfYear - table[month - 1] + 1;
  return c;
}

int64_t CheckedTicks(int64_t ticks) {
  if (ticks < 0 || ticks > DateTime::MaxTicks) throw std::out_of_range("date-time outside 0001/01/01..9999/12/31");
  return ticks;
}

// A clock moved past either end of the calendar stays at that end rather than stopping the game.
int64_t ClampTicks(int64_t ticks) { return std::clamp<int64_t>(ticks, 0, DateTime::MaxTicks); }

int64_t TicksFromDouble(double value, double ticksPerUnit) {
  const double ticks = std::round(value * ticksPerUnit);
  // NaN has to go first: it fails both comparisons below and would reach the cast, which is
  // undefined for a value that does not fit.
  if (std::isnan(ticks)) return 0;
  // 2^63 is exactly representable; anything at or beyond it does not fit and saturates.
  if (ticks >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (ticks <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(ticks);
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t r = 0;
  // A sum overflows only when both operands have the same sign, so the sign of b tells which end
  // was passed.
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return r;
}

int64_t SaturatingSub(int64_t a, int64_t b) {
  int64_t r = 0;
  // The test is reversed from addition: taking away a negative b can only overflow upwards.
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return r;
}

// Expects 0 to 99; a larger value would give a character that is not a digit.
void Put2(char* out, int value) {
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
}

void Put4(char* out, int value) {
  Put2(out, value / 100);
  Put2(out + 2, value % 100);
}

// Two ASCII digits at p, or -1.
int Digits2(const char* p) {
  // A character below '0' wraps to a huge unsigned value, so the single test against 9 rejects
  // both sides of the digit range.
  const unsigned a = static_cast<unsigned char>(p[0]) - '0';
  const unsigned b = static_cast<unsigned char>(p[1]) - '0';
  if (a > 9 || b > 9) return -1;
  return static_cast<int>(a * 10 + b);
}

}  // namespace

// ---- TimeSpan ----

TimeSpan TimeSpan::FromMilliseconds(double milliseconds) {
  return TimeSpan(TicksFromDouble(milliseconds, TicksPerMillisecond));
}
TimeSpan TimeSpan::FromSeconds(double seconds) { return TimeSpan(TicksFromDouble(seconds, TicksPerSecond)); }
TimeSpan TimeSpan::FromMinutes(double minutes) { return TimeSpan(TicksFromDouble(minutes, TicksPerMinute)); }
TimeSpan TimeSpan::FromHours(double hours) { return TimeSpan(TicksFromDouble(hours, TicksPerHour)); }
TimeSpan TimeSpan::FromDays(double days) { return TimeSpan(TicksFromDouble(days, TicksPerDay)); }

double TimeSpan::TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }
double TimeSpan::TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
double TimeSpan::TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
double TimeSpan::TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
double TimeSpan::TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }

// Integer division truncates towards zero, which gives every component the sign of the span.
int64_t TimeSpan::Days() const { return ticks_ / TicksPerDay; }
// Total whole hours first, then what is left after full days: 1.5 days is 36 hours, which gives
// 12.
int TimeSpan::Hours() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
int TimeSpan::Minutes() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
int TimeSpan::Seconds() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
int TimeSpan::Milliseconds() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }

// The lowest tick count has no positive counterpart, so its negation ends at the highest one.
TimeSpan TimeSpan::operator-() const { return TimeSpan(SaturatingSub(0, ticks_)); }
TimeSpan operator+(TimeSpan a, TimeSpan b) { return TimeSpan(SaturatingAdd(a.ticks_, b.ticks_)); }
TimeSpan operator-(TimeSpan a, TimeSpan b) { return TimeSpan(SaturatingSub(a.ticks_, b.ticks_)); }

// ---- DateTime ----

bool DateTime::IsLeapYear(int year) { return Leap(year); }

int DateTime::DaysInMonth(int year, int month) {
  // Checked before the lookup, since month is used directly as a table index.
  if (year < 1 || year > 9999 || month < 1 || month > 12) throw std::invalid_argument("no such month");
  const auto& table = kDaysBeforeMonth[Leap(year) ? 1 : 0];
  return table[month] - table[month - 1];
}

std::optional<DateTime> DateTime::TryFromParts(int year, int month, int day, int hour, int minute, int second,
                                               int millisecond) {
  if (!ValidDate(year, month, day)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    return std::nullopt;
  // The day is 1-based while DaysBefore already reaches the first of the month, hence the - 1.
  const int64_t days = DaysBefore(year, month) + day - 1;
  return DateTime(days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
                  second * TimeSpan::TicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond);
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  auto result = TryFromParts(year, month, day, hour, minute, second, millisecond);
  if (!result) throw std::invalid_argument("invalid date-time fields");
  return *result;
}

DateTime DateTime::FromTicks(int64_t ticks) { return DateTime(CheckedTicks(ticks)); }

// Each of these date getters repeats the whole cycle split; code needing several fields can split
// once, as PutDateAndTime does.
int DateTime::Year() const { return CivilFromDays(ticks_ / TimeSpan::TicksPerDay).year; }
int DateTime::Month() const { return CivilFromDays(ticks_ / TimeSpan::TicksPerDay).month; }
int DateTime::Day() const { return CivilFromDays(ticks_ / TimeSpan::TicksPerDay).day; }
int DateTime::DayOfYear() const { return CivilFromDays(ticks_ / TimeSpan::TicksPerDay).dayOfYear + 1; }
int DateTime::Hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
int DateTime::Minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
int DateTime::Second() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
int DateTime::Millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }

// 0001/01/01 was a Monday.
engine::DayOfWeek DateTime::DayOfWeek() const {
  // Day number 0 has to map to Monday, which is 1, hence the + 1; 2024/01/01 is day 738885, and
  // 738886 % 7 is 1.
  return static_cast<engine::DayOfWeek>((ticks_ / TimeSpan::TicksPerDay + 1) % 7);
}

DateTime DateTime::Date() const { return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay); }
TimeSpan DateTime::TimeOfDay() const { return TimeSpan::FromTicks(ticks_ % TimeSpan::TicksPerDay); }

// Two limits in this order: the sum first stops at the 64-bit range, so a huge span cannot wrap
// round to the opposite end of the calendar, and is then clamped to it.
DateTime DateTime::AddTicks(int64_t ticks) const { return DateTime(ClampTicks(SaturatingAdd(ticks_, ticks))); }
DateTime DateTime::AddMilliseconds(double milliseconds) const {
  return AddTicks(TicksFromDouble(milliseconds, TimeSpan::TicksPerMillisecond));
}
DateTime DateTime::AddSeconds(double seconds) const {
  return AddTicks(TicksFromDouble(seconds, TimeSpan::TicksPerSecond));
}
DateTime DateTime::AddMinutes(double minutes) const {
  return AddTicks(TicksFromDouble(minutes, TimeSpan::TicksPerMinute));
}
DateTime DateTime::AddHours(double hours) const { return AddTicks(TicksFromDouble(hours, TimeSpan::TicksPerHour)); }
DateTime DateTime::AddDays(double days) const { return AddTicks(TicksFromDouble(days, TimeSpan::TicksPerDay)); }

DateTime operator-(DateTime time, TimeSpan span) {
  return DateTime(ClampTicks(SaturatingSub(time.ticks_, span.Ticks())));
}

// "yyyy?MM?dd HH:mm:ss" (19 characters) with the given date separator.
void DateTime::PutDateAndTime(char* out, char dateSeparator) const {
  // Writes exactly 19 characters and no terminator, so callers must supply the room and pass the
  // length on themselves.
  const Civil c = CivilFromDays(ticks_ / TimeSpan::TicksPerDay);
  Put4(out, c.year);
  out[4] = dateSeparator;
  Put2(out + 5, c.month);
  out[7] = dateSeparator;
  Put2(out + 8, c.day);
  out[10] = ' ';
  Put2(out + 11, Hour());
  out[13] = ':';
  Put2(out + 14, Minute());
  out[16] = ':';
  Put2(out + 17, Second());
}

std::string DateTime::ToText() const {
  char buffer[19];
  PutDateAndTime(buffer, '/');
  return std::string(buffer, sizeof buffer);
}

std::string DateTime::Format() const {
  // The 19 shared characters, a point and three millisecond digits.
  char buffer[23];
  PutDateAndTime(buffer, '-');
  buffer[19] = '.';
  // Ticks below a millisecond are cut off, not rounded, so the text never runs ahead into the next
  // second.
  const int ms = Millisecond();
  buffer[20] = static_cast<char>('0' + ms / 100);
  Put2(buffer + 21, ms % 100);
  return std::string(buffer, sizeof buffer);
}

std::optional<DateTime> DateTime::ParseText(std::string_view text) {
  // yyyy/MM/dd HH:mm:ss
  if (text.size() != 19) return std::nullopt;
  // The length test above makes every fixed offset below valid.
  const char* p = text.data();
  if (p[4] != '/' || p[7] != '/' || p[10] != ' ' || p[13] != ':' || p[16] != ':') return std::nullopt;
  const int century = Digits2(p);
  const int yearInCentury = Digits2(p + 2);
  const int month = Digits2(p + 5);
  const int day = Digits2(p + 8);
  const int hour = Digits2(p + 11);
  const int minute = Digits2(p + 14);
  const int second = Digits2(p + 17);
  // Digits2 reports failure as -1, and OR keeps the sign bit, so one bad field makes the whole
  // result negative.
  if ((century | yearInCentury | month | day | hour | minute | second) < 0) return std::nullopt;
  // Digits alone do not make a date: month 13, 30 February, hour 24 or year 0000 get this far and
  // are refused by TryFromParts.
  return TryFromParts(century * 100 + yearInCentury, month, day, hour, minute, second);
}

}  // namespace engine
