#pragma once
// Local wall-clock date-times and time spans, counted in ticks of 100 ns.
// A DateTime counts from 0001/01/01 00:00:00 in the proleptic Gregorian calendar and knows no zone.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

class TimeSpan {
 public:
  static constexpr int64_t TicksPerMillisecond = 10'000;
  static constexpr int64_t TicksPerSecond = 1'000 * TicksPerMillisecond;
  static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
  static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
  static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

  constexpr TimeSpan() = default;

  static constexpr TimeSpan Zero() { return TimeSpan(); }
  static constexpr TimeSpan FromTicks(int64_t ticks) { return TimeSpan(ticks); }
  // Rounded to the nearest tick; a value beyond the tick range saturates at its end, NaN is zero.
  static TimeSpan FromMilliseconds(double milliseconds);
  static TimeSpan FromSeconds(double seconds);
  static TimeSpan FromMinutes(double minutes);
  static TimeSpan FromHours(double hours);
  static TimeSpan FromDays(double days);

  constexpr int64_t Ticks() const { return ticks_; }
  double TotalMilliseconds() const;
  double TotalSeconds() const;
  double TotalMinutes() const;
  double TotalHours() const;
  double TotalDays() const;

  // Components of the span; each takes the sign of the span (-90 minutes is -1 hour, -30 minutes).
  int64_t Days() const;
  int Hours() const;
  int Minutes() const;
  int Seconds() const;
  int Milliseconds() const;

  // Arithmetic saturates at the ends of the tick range.
  TimeSpan operator-() const;
  friend TimeSpan operator+(TimeSpan a, TimeSpan b);
  friend TimeSpan operator-(TimeSpan a, TimeSpan b);
  TimeSpan& operator+=(TimeSpan other) { return *this = *this + other; }
  TimeSpan& operator-=(TimeSpan other) { return *this = *this - other; }

  friend constexpr auto operator<=>(const TimeSpan&, const TimeSpan&) = default;
  friend constexpr bool operator==(const TimeSpan&, const TimeSpan&) = default;

 private:
  explicit constexpr TimeSpan(int64_t ticks) : ticks_(ticks) {}
  int64_t ticks_ = 0;
};

class DateTime {
 public:
  // 9999/12/31 23:59:59.9999999
  static constexpr int64_t MaxTicks = 3'652'059LL * TimeSpan::TicksPerDay - 1;

  // The minimum value, 0001/01/01 00:00:00; in saved texts it means "none".
  constexpr DateTime() = default;
  static constexpr DateTime MinValue() { return DateTime(); }
  static constexpr DateTime MaxValue() { return DateTime(MaxTicks); }

  // Fields are checked (month 1-12, a day the month has, hour 0-23, minute and second 0-59,
  // millisecond 0-999, year 1-9999): FromParts throws std::invalid_argument, TryFromParts gives nothing.
  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int millisecond = 0);
  static std::optional<DateTime> TryFromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                              int second = 0, int millisecond = 0);
  // Throws std::out_of_range outside 0..MaxTicks.
  static DateTime FromTicks(int64_t ticks);

  static bool IsLeapYear(int year);
  // Throws std::invalid_argument for a month outside 1-12 or a year outside 1-9999.
  static int DaysInMonth(int year, int month);

  constexpr int64_t Ticks() const { return ticks_; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;
  engine::DayOfWeek DayOfWeek() const;
  int DayOfYear() const;  // 1-366
  DateTime Date() const;   // the same day at midnight
  TimeSpan TimeOfDay() const;

  // Arithmetic saturates at 0001/01/01 and 9999/12/31 23:59:59.9999999; NaN adds nothing.
  DateTime AddTicks(int64_t ticks) const;
  DateTime AddMilliseconds(double milliseconds) const;
  DateTime AddSeconds(double seconds) const;
  DateTime AddMinutes(double minutes) const;
  DateTime AddHours(double hours) const;
  DateTime AddDays(double days) const;

  friend DateTime operator+(DateTime time, TimeSpan span) { return time.AddTicks(span.Ticks()); }
  friend DateTime operator-(DateTime time, TimeSpan span);
  friend TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan::FromTicks(a.ticks_ - b.ticks_); }
  DateTime& operator+=(TimeSpan span) { return *this = *this + span; }
  DateTime& operator-=(TimeSpan span) { return *this = *this - span; }

  friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;
  friend constexpr bool operator==(const DateTime&, const DateTime&) = default;

  // The text kept in parameters: "yyyy/MM/dd HH:mm:ss", fractions of a second dropped.
  std::string ToText() const;
  // Exactly the ToText layout: two-digit fields, four-digit year, no surrounding space, valid fields.
  static std::optional<DateTime> ParseText(std::string_view text);
  // For log lines: "yyyy-MM-dd HH:mm:ss.fff".
  std::string Format() const;

 private:
  explicit constexpr DateTime(int64_t ticks) : ticks_(ticks) {}
  void PutDateAndTime(char* out, char dateSeparator) const;
  int64_t ticks_ = 0;
};

}  // namespace engine
