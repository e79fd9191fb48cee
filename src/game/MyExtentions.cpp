/*
 * Turns stored date-time texts back into values, decides whether the daily story is free, and
 * supplies the shared random source. The one-argument window check only fetches the wall clock and
 * passes it to the two-argument one, which depends on nothing but its inputs.
 */
#include "game/MyExtentions.h"

#include <fmt/format.h>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"

DateTimeTextError::DateTimeTextError(std::string_view text)
    : std::invalid_argument(fmt::format("not a date-time text: '{}'", text)) {}

engine::DateTime MyExtentions::ToDate(std::string_view dateStr) {
  if (auto parsed = engine::DateTime::ParseText(dateStr)) return *parsed;
  throw DateTimeTextError(dateStr);
}

bool MyExtentions::IsTodayAnySimpleGamePlayed(engine::DateTime date) {
  engine::Engine* engine = engine::Engine::Current();
  const engine::IClock* clock = engine ? engine->Services().clock : nullptr;
  if (!clock) {
    engine::Log::Error("MyExtentions", "no wall clock; the short story counts as free");
    return true;
  }
  return IsTodayAnySimpleGamePlayed(date, clock->Now());
}

bool MyExtentions::IsTodayAnySimpleGamePlayed(engine::DateTime date, engine::DateTime now) {
  const engine::DateTime midnight = now.Date();
  const auto fourHours = engine::TimeSpan::FromTicks(4 * engine::TimeSpan::TicksPerHour);
  const auto twentyHours = engine::TimeSpan::FromTicks(20 * engine::TimeSpan::TicksPerHour);
  // On the very first calendar day there is no 20:00 of the day before.
  const engine::DateTime start =
      midnight.Ticks() >= fourHours.Ticks() ? midnight - fourHours : engine::DateTime::MinValue();
  const engine::DateTime end = midnight + twentyHours;
  engine::Log::Info(fmt::format("{} : {} : {}", start.ToText(), date.ToText(), end.ToText()));
  // With now at 15:00 on the 10th, the window runs from 20:00 on the 9th to 20:00 on the 10th: a
  // date of 21:00 on the 9th gives false, exactly 20:00 on the 9th gives true.
  return !(start < date && date < end);
}

std::mt19937_64& MyExtentions::DefaultRandom() {
  // Seeded once, on the first call; later calls continue the same sequence.
  static std::mt19937_64 random{std::random_device{}()};
  return random;
}
