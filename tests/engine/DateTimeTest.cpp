/*
 * Pins down the calendar, arithmetic and text forms of DateTime and TimeSpan, and the clocks that
 * hand out DateTime values. Both types count ticks of 100 nanoseconds, and arithmetic that would
 * leave their range stops at its end. Building a date from bad parts or ticks is refused instead,
 * by an exception or an empty optional. Most tests walk a table of cases and use SCOPED_TRACE to
 * name the failing row.
 */
#include "engine/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/Clock.h"

namespace engine {
namespace {

// One date with the weekday and day of the year expected for it. The time of day is the same for
// each row and is set in the loop.
struct CalendarCase {
  int year, month, day;
  DayOfWeek weekday;
  int dayOfYear;
};

TEST(DateTimeTest, CalendarFieldsOfKnownDates) {
  // The rows sit around leap days and the ends of the range. Day 60 is 1 March in 1900 (31 + 28 +
  // 1) but 29 February in 2000 and 2024 (31 + 29).
  const CalendarCase cases[] = {
      {1, 1, 1, DayOfWeek::Monday, 1},
      {1900, 2, 28, DayOfWeek::Wednesday, 59},
      {1900, 3, 1, DayOfWeek::Thursday, 60},  // 1900 has no 29 February
      {1969, 7, 20, DayOfWeek::Sunday, 201},
      {1970, 1, 1, DayOfWeek::Thursday, 1},
      {2000, 2, 29, DayOfWeek::Tuesday, 60},
      {2000, 12, 31, DayOfWeek::Sunday, 366},
      {2024, 2, 29, DayOfWeek::Thursday, 60},
      {2024, 12, 31, DayOfWeek::Tuesday, 366},
      {2026, 1, 1, DayOfWeek::Thursday, 1},
      {9999, 12, 31, DayOfWeek::Friday, 365},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "/" + std::to_string(c.month) + "/" + std::to_string(c.day));
    const DateTime d = DateTime::FromParts(c.year, c.month, c.day, 13, 45, 7, 250);
    EXPECT_EQ(d.Year(), c.year);
    EXPECT_EQ(d.Month(), c.month);
    EXPECT_EQ(d.Day(), c.day);
    EXPECT_EQ(d.Hour(), 13);
    EXPECT_EQ(d.Minute(), 45);
    EXPECT_EQ(d.Second(), 7);
    EXPECT_EQ(d.Millisecond(), 250);
    EXPECT_EQ(d.DayOfWeek(), c.weekday);
    EXPECT_EQ(d.DayOfYear(), c.dayOfYear);
    EXPECT_EQ(d.Date(), DateTime::FromParts(c.year, c.month, c.day));
    // The 7250 milliseconds are the 7 seconds and 250 milliseconds of the time built above.
    EXPECT_EQ(d.TimeOfDay(), TimeSpan::FromHours(13) + TimeSpan::FromMinutes(45) + TimeSpan::FromMilliseconds(7250));
  }
}

TEST(DateTimeTest, MinAndMaxValues) {
  const DateTime min = DateTime::MinValue();
  // A default-constructed date is the smallest one, with zero ticks, and not a separate "unset"
  // value.
  EXPECT_EQ(min, DateTime());
  EXPECT_EQ(min.Ticks(), 0);
  EXPECT_EQ(min.Year(), 1);
  EXPECT_EQ(min.Month(), 1);
  EXPECT_EQ(min.Day(), 1);
  EXPECT_EQ(min.Hour(), 0);
  EXPECT_EQ(min.DayOfWeek(), DayOfWeek::Monday);
  EXPECT_EQ(min, DateTime::FromParts(1, 1, 1));

  const DateTime max = DateTime::MaxValue();
  // A millisecond holds 10,000 ticks, so 9999 more reach the last tick before the year 10000.
  EXPECT_EQ(max, DateTime::FromParts(9999, 12, 31, 23, 59, 59, 999).AddTicks(9999));
  EXPECT_EQ(max.Year(), 9999);
  EXPECT_EQ(max.Month(), 12);
  EXPECT_EQ(max.Day(), 31);
  EXPECT_EQ(max.Millisecond(), 999);
}

TEST(DateTimeTest, LeapYears) {
  // A century year is a leap year only when 400 divides it: 1600 and 2000 are, 1900 and 2100 are
  // not. The rule also runs back to the first years, so 4 is a leap year and 1 is not.
  const std::pair<int, bool> cases[] = {{2000, true}, {1900, false}, {2024, true}, {2023, false},
                                        {2100, false}, {1600, true}, {4, true},     {1, false}};
  for (auto [year, leap] : cases) {
    SCOPED_TRACE(year);
    EXPECT_EQ(DateTime::IsLeapYear(year), leap);
    EXPECT_EQ(DateTime::DaysInMonth(year, 2), leap ? 29 : 28);
    EXPECT_EQ(DateTime::TryFromParts(year, 2, 29).has_value(), leap);
    EXPECT_EQ(DateTime::FromParts(year, 12, 31).DayOfYear(), leap ? 366 : 365);
  }
}

// Every month of the whole range: its days follow on from the previous month's without a gap.
TEST(DateTimeTest, MonthsFollowOneAnotherAcrossTheWholeRange) {
  // This date moves only by AddDays, while the loop builds the same day from its parts. The two
  // ways of counting therefore check each other.
  DateTime first = DateTime::MinValue();
  for (int year = 1; year <= 9999; ++year) {
    for (int month = 1; month <= 12; ++month) {
      // ASSERT ends the test at the first mismatch. One wrong month length would shift the later
      // months too and repeat the failure up to 120,000 times.
      ASSERT_EQ(DateTime::FromParts(year, month, 1), first) << year << "/" << month;
      const int days = DateTime::DaysInMonth(year, month);
      const DateTime last = first.AddDays(days - 1);
      ASSERT_EQ(last.Year(), year);
      ASSERT_EQ(last.Month(), month);
      ASSERT_EQ(last.Day(), days);
      // There is no following month to step to; AddDays would stop at MaxValue.
      if (year == 9999 && month == 12) break;
      first = first.AddDays(days);
    }
  }
}

TEST(DateTimeTest, InvalidPartsAreRefused) {
  struct Parts {
    int y, mo, d, h, mi, s, ms;
  };
  // Each row has one field out of range, mostly by a single step: hour 24, minute 60, second 60,
  // millisecond 1000. Nothing is carried over into the next larger field.
  const Parts cases[] = {
      {2023, 2, 29, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0}, {2024, 2, 30, 0, 0, 0, 0}, {2024, 4, 31, 0, 0, 0, 0},
      {2024, 13, 1, 0, 0, 0, 0}, {2024, 0, 1, 0, 0, 0, 0},  {2024, 1, 0, 0, 0, 0, 0},  {0, 1, 1, 0, 0, 0, 0},
      {10000, 1, 1, 0, 0, 0, 0}, {2024, 1, 1, 24, 0, 0, 0}, {2024, 1, 1, 0, 60, 0, 0}, {2024, 1, 1, 0, 0, 60, 0},
      {2024, 1, 1, 0, 0, 0, 1000}, {2024, 1, 1, -1, 0, 0, 0}, {2024, 1, 1, 0, 0, 0, -1}, {-5, 1, 1, 0, 0, 0, 0},
  };
  for (const auto& p : cases) {
    SCOPED_TRACE(std::to_string(p.y) + "/" + std::to_string(p.mo) + "/" + std::to_string(p.d) + " " +
                 std::to_string(p.h) + ":" + std::to_string(p.mi) + ":" + std::to_string(p.s) + "." +
                 std::to_string(p.ms));
    EXPECT_FALSE(DateTime::TryFromParts(p.y, p.mo, p.d, p.h, p.mi, p.s, p.ms).has_value());
    // Both ways of building a date must refuse the same parts: TryFromParts with an empty
    // optional, FromParts with an exception.
    EXPECT_THROW(DateTime::FromParts(p.y, p.mo, p.d, p.h, p.mi, p.s, p.ms), std::invalid_argument);
  }
}

TEST(DateTimeTest, ArithmeticCrossesMonthYearAndLeapDay) {
  // A short name that keeps each line below readable as one sum.
  const auto D = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return DateTime::FromParts(y, mo, d, h, mi, s, ms);
  };
  EXPECT_EQ(D(2024, 2, 28).AddDays(1), D(2024, 2, 29));
  EXPECT_EQ(D(2023, 2, 28).AddDays(1), D(2023, 3, 1));
  EXPECT_EQ(D(1900, 2, 28).AddDays(1), D(1900, 3, 1));
  EXPECT_EQ(D(2025, 12, 31, 23, 59, 59).AddSeconds(1), D(2026, 1, 1));
  EXPECT_EQ(D(2026, 1, 1).AddMinutes(-1), D(2025, 12, 31, 23, 59));
  EXPECT_EQ(D(2026, 1, 1).AddHours(36), D(2026, 1, 2, 12));
  EXPECT_EQ(D(2026, 1, 1).AddDays(0.5), D(2026, 1, 1, 12));
  EXPECT_EQ(D(2026, 1, 1).AddSeconds(1.5), D(2026, 1, 1, 0, 0, 1, 500));
  // 0.00006 ms is 0.6 of a tick. Rounding gives 1, where cutting off the fraction would give 0.
  EXPECT_EQ(D(2026, 1, 1).AddMilliseconds(0.00006).Ticks() - D(2026, 1, 1).Ticks(), 1);  // nearest tick
  EXPECT_EQ(D(2026, 1, 1) + TimeSpan::FromMinutes(30), D(2026, 1, 1, 0, 30));
  // 2025 has 365 days, so 365 days back is 1 January 2025 and the 366th lands on 31 December 2024.
  EXPECT_EQ(D(2026, 1, 1) - TimeSpan::FromDays(366), D(2024, 12, 31));
  EXPECT_EQ(D(2026, 3, 1) - D(2026, 2, 1), TimeSpan::FromDays(28));
  EXPECT_EQ(D(2026, 2, 1) - D(2026, 3, 1), TimeSpan::FromDays(-28));
  // The widest possible difference between two dates still fits into a TimeSpan.
  EXPECT_EQ(DateTime::MaxValue() - DateTime::MinValue(), TimeSpan::FromTicks(DateTime::MaxTicks));

  DateTime t = D(2026, 1, 1);
  t += TimeSpan::FromHours(1);
  t -= TimeSpan::FromMinutes(30);
  EXPECT_EQ(t, D(2026, 1, 1, 0, 30));
}

TEST(DateTimeTest, ArithmeticSaturatesAtTheEndsOfTheCalendar) {
  const DateTime min = DateTime::MinValue();
  const DateTime max = DateTime::MaxValue();
  // Each pair holds a computed date and the end at which it must stop. Subtracting the smallest
  // int64 is the hard row, since its negation does not fit into an int64. The 1e300 rows are far
  // beyond what a tick count can hold, and adding NaN days to max must leave max.
  const std::pair<DateTime, DateTime> cases[] = {
      {min.AddTicks(-1), min},
      {min.AddSeconds(-0.5), min},
      {max.AddTicks(1), max},
      {max.AddDays(1), max},
      {min - TimeSpan::FromHours(1), min},
      {max + TimeSpan::FromHours(1), max},
      {max - TimeSpan::FromTicks(std::numeric_limits<int64_t>::min()), max},
      {min.AddTicks(std::numeric_limits<int64_t>::min()), min},
      {max.AddTicks(std::numeric_limits<int64_t>::max()), max},
      {min.AddDays(1e300), max},
      {max.AddDays(-1e300), min},
      {max.AddDays(std::nan("")), max},
      {max.AddTicks(-DateTime::MaxTicks), min},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The rows hold finished results and not their inputs, so the index is what identifies a
    // failing one.
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].first, cases[i].second);
  }
  // Building a date-time from bad ticks is still an error of the caller.
  EXPECT_THROW(DateTime::FromTicks(-1), std::out_of_range);
  // The valid range is 0 to MaxTicks with both ends included; one past it throws and is not
  // clamped.
  EXPECT_THROW(DateTime::FromTicks(DateTime::MaxTicks + 1), std::out_of_range);
}

TEST(DateTimeTest, Comparisons) {
  // One tick is the smallest step, so these comparisons fail if anything is compared at a coarser
  // precision.
  const DateTime a = DateTime::FromParts(2026, 1, 1, 10);
  const DateTime b = a.AddTicks(1);
  EXPECT_LT(a, b);
  EXPECT_LE(a, a);
  EXPECT_GT(b, a);
  EXPECT_NE(a, b);
  EXPECT_EQ(a <=> b, std::strong_ordering::less);
  // Negative spans order below zero, so the comparison has to be a signed one.
  EXPECT_LT(TimeSpan::FromSeconds(-1), TimeSpan::Zero());
  EXPECT_EQ(TimeSpan::FromMinutes(1), TimeSpan::FromSeconds(60));
}

TEST(TimeSpanTest, ComponentsTakeTheSignOfTheSpan) {
  struct Case {
    TimeSpan span;
    int64_t days;
    int hours, minutes, seconds, milliseconds;
  };
  // 90,061,001 ms is 86,400,000 + 3,600,000 + 60,000 + 1000 + 1, one of each unit. Division goes
  // towards zero: -90 minutes is -1 hour and -30 minutes, not -2 hours and +30. The last row is
  // one tick short of a millisecond and so shows 0.
  const Case cases[] = {
      {TimeSpan::FromMilliseconds(90'061'001), 1, 1, 1, 1, 1},
      {TimeSpan::FromMilliseconds(-90'061'001), -1, -1, -1, -1, -1},
      {TimeSpan::FromMinutes(-90), 0, -1, -30, 0, 0},
      {TimeSpan::FromHours(49.5), 2, 1, 30, 0, 0},
      {TimeSpan::FromSeconds(59.999), 0, 0, 0, 59, 999},
      {TimeSpan::FromTicks(TimeSpan::TicksPerMillisecond - 1), 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.span.Ticks());
    EXPECT_EQ(c.span.Days(), c.days);
    EXPECT_EQ(c.span.Hours(), c.hours);
    EXPECT_EQ(c.span.Minutes(), c.minutes);
    EXPECT_EQ(c.span.Seconds(), c.seconds);
    EXPECT_EQ(c.span.Milliseconds(), c.milliseconds);
  }
}

TEST(TimeSpanTest, TotalsConversionsAndOverflow) {
  const TimeSpan span = TimeSpan::FromMinutes(90);
  EXPECT_DOUBLE_EQ(span.TotalHours(), 1.5);
  EXPECT_DOUBLE_EQ(span.TotalMinutes(), 90.0);
  EXPECT_DOUBLE_EQ(span.TotalSeconds(), 5400.0);
  EXPECT_DOUBLE_EQ(span.TotalDays(), 1.5 / 24);
  EXPECT_DOUBLE_EQ(span.TotalMilliseconds(), 5'400'000.0);
  EXPECT_EQ(TimeSpan::FromDays(1).Ticks(), 864'000'000'000);
  // 0.1 has no exact binary form, yet the result must be exactly a tenth of the 10,000,000 ticks
  // in a second.
  EXPECT_EQ(TimeSpan::FromSeconds(0.1).Ticks(), 1'000'000);
  EXPECT_EQ(-span, TimeSpan::FromMinutes(-90));
  // Grouped from the left: 90 - 90 - 90 minutes gives -90.
  EXPECT_EQ(span - span - span, -span);
  TimeSpan total;
  total += TimeSpan::FromHours(2);
  total -= span;
  EXPECT_EQ(total, TimeSpan::FromMinutes(30));

  // The two ends of int64. The sums below would overflow as plain signed integers, which is
  // undefined behaviour in C++, so the operators have to stop at the nearer end.
  const TimeSpan most = TimeSpan::FromTicks(std::numeric_limits<int64_t>::max());
  const TimeSpan least = TimeSpan::FromTicks(std::numeric_limits<int64_t>::min());
  EXPECT_EQ(most + TimeSpan::FromTicks(1), most);
  EXPECT_EQ(least - TimeSpan::FromTicks(1), least);
  EXPECT_EQ(least + least, least);
  EXPECT_EQ(most - least, most);
  // The smallest int64 has no positive counterpart, so its negation is the largest value, one
  // short of the exact result.
  EXPECT_EQ(-least, most);
  EXPECT_EQ(TimeSpan::FromDays(1e300), most);
  EXPECT_EQ(TimeSpan::FromDays(-1e300), least);
  // NaN has no nearer end to stop at and becomes zero, while infinity goes to the largest span.
  EXPECT_EQ(TimeSpan::FromSeconds(std::nan("")), TimeSpan::Zero());
  EXPECT_EQ(TimeSpan::FromSeconds(std::numeric_limits<double>::infinity()), most);
}

TEST(DateTimeTextTest, RoundTrip) {
  // Whole seconds only, so that reading the text back gives the same date. Every field is padded
  // with zeros to a fixed width, the year to four digits.
  const std::pair<DateTime, const char*> cases[] = {
      {DateTime::MinValue(), "0001/01/01 00:00:00"},
      {DateTime::FromParts(2024, 2, 29, 23, 59, 59), "2024/02/29 23:59:59"},
      {DateTime::FromParts(2026, 1, 1), "2026/01/01 00:00:00"},
      {DateTime::FromParts(1999, 12, 31, 9, 5, 3), "1999/12/31 09:05:03"},
      {DateTime::FromParts(9999, 12, 31, 23, 59, 59), "9999/12/31 23:59:59"},
  };
  for (const auto& [date, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(date.ToText(), text);
    EXPECT_EQ(DateTime::ParseText(text), date);
  }
}

TEST(DateTimeTextTest, FractionsOfASecondAreNotKept) {
  // The last tick before second 10: 999 ms plus 9999 ticks. The fraction must be cut off, because
  // rounding would print 07:08:10.
  const DateTime precise = DateTime::FromParts(2026, 5, 6, 7, 8, 9, 999).AddTicks(9999);
  EXPECT_EQ(precise.ToText(), "2026/05/06 07:08:09");
  EXPECT_EQ(DateTime::ParseText(precise.ToText()), DateTime::FromParts(2026, 5, 6, 7, 8, 9));
  // Rounding up here would step into the year 10000, which the calendar does not have.
  EXPECT_EQ(DateTime::MaxValue().ToText(), "9999/12/31 23:59:59");
}

TEST(DateTimeTextTest, RejectedTexts) {
  // The layout is strict: exactly 19 characters, fixed separators, no sign and no space around the
  // text. The row ending in NUL has the right length, so only the check for digits can refuse it.
  // A text of the right shape must also name a real date and time, which rules out 2023/02/29 and
  // second 60.
  const std::string cases[] = {
      "",
      "2024/1/05 10:00:00",
      "2024/01/5 10:00:00",
      "2024/01/05 1:00:00",
      "2024/01/05 10:0:00",
      "2024/01/05 10:00:0",
      "24/01/05 10:00:00",
      "+024/01/05 10:00:00",
      " 2024/01/05 10:00:00",
      "2024/01/05 10:00:00 ",
      "2024/01/05 10:00:00\n",
      "2024/01/05  10:00:00",
      "2024-01-05 10:00:00",
      "2024/01/05T10:00:00",
      "2024/01/05 10.00.00",
      "2024/01/05 10:00",
      "2024/01/05",
      "2024/01/05 10:00:00.000",
      "2024/13/01 00:00:00",
      "2024/00/10 00:00:00",
      "2024/01/00 00:00:00",
      "2023/02/29 00:00:00",
      "2024/02/30 00:00:00",
      "2024/04/31 00:00:00",
      "2024/01/05 24:00:00",
      "2024/01/05 23:60:00",
      "2024/01/05 23:59:60",
      "0000/01/01 00:00:00",
      "2024/01/05 10:00:0a",
      "2024/01/05 1a:00:00",
      "2024/0-/05 10:00:00",
      std::string("2024/01/05 10:00:0\0", 19),
      "２０２４/01/05 10:00:00",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE("\"" + text + "\"");
    EXPECT_FALSE(DateTime::ParseText(text).has_value());
  }
}

TEST(DateTimeTextTest, LogFormatKeepsMilliseconds) {
  // This form has dashes and milliseconds, and 7 ms is padded to 007. ParseText refuses dashes, so
  // it cannot read this form back.
  EXPECT_EQ(DateTime::FromParts(2024, 2, 29, 13, 5, 9, 7).Format(), "2024-02-29 13:05:09.007");
  EXPECT_EQ(DateTime::MinValue().Format(), "0001-01-01 00:00:00.000");
  // MaxValue lies 9999 ticks beyond .999, and these are cut off as well.
  EXPECT_EQ(DateTime::MaxValue().Format(), "9999-12-31 23:59:59.999");
}

TEST(ClockTest, ManualClockStartsAtNewYear2026AndMovesOnlyWhenTold) {
  // Time stands still between calls, so tests can compare Now() with exact dates.
  ManualClock clock;
  EXPECT_EQ(clock.Now(), DateTime::FromParts(2026, 1, 1));
  clock.Advance(TimeSpan::FromMinutes(90));
  EXPECT_EQ(clock.Now(), DateTime::FromParts(2026, 1, 1, 1, 30));
  // A negative step turns the clock back, here across the new year.
  clock.Advance(TimeSpan::FromDays(-1));
  EXPECT_EQ(clock.Now(), DateTime::FromParts(2025, 12, 31, 1, 30));
  clock.Set(DateTime::MinValue());
  EXPECT_EQ(clock.Now(), DateTime::MinValue());
  // Advance follows the limits of DateTime: a step below the first date leaves the clock there.
  clock.Advance(TimeSpan::FromTicks(-1));
  EXPECT_EQ(clock.Now(), DateTime::MinValue());
  clock.Set(DateTime::MaxValue().AddDays(-1));
  // One day before the end plus two days stops at MaxValue.
  clock.Advance(TimeSpan::FromDays(2));
  EXPECT_EQ(clock.Now(), DateTime::MaxValue());

  const ManualClock given(DateTime::FromParts(2030, 6, 1, 8));
  EXPECT_EQ(given.Now().Hour(), 8);
}

TEST(ClockTest, SystemClockGivesAPlausibleLocalTime) {
  // Real time cannot be compared with a fixed value. The test asks only for a year from 2024 on
  // and for two readings in order, less than a minute apart.
  const SystemClock clock;
  const DateTime a = clock.Now();
  const DateTime b = clock.Now();
  EXPECT_GE(a.Year(), 2024);
  EXPECT_LE(a, b);
  EXPECT_LT(b - a, TimeSpan::FromMinutes(1));
}

}  // namespace
}  // namespace engine
