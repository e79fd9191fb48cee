#pragma once
// Small helpers shared by the screens and the scenario commands: reading date-time texts back,
// the daily short-story window, and picking one element at random.
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/DateTime.h"

// The text was not a date-time in the form the game writes ("yyyy/MM/dd HH:mm:ss").
class DateTimeTextError : public std::invalid_argument {
 public:
  explicit DateTimeTextError(std::string_view text);
};

class MyExtentions {
 public:
  // The local date-time a text written by DateTime::ToText denotes; throws DateTimeTextError
  // for anything else.
  static engine::DateTime ToDate(std::string_view dateStr);

  // True when the daily short story is free again: the date lies outside the window from 20:00
  // yesterday to 20:00 today (both ends excluded). The window follows today's calendar date
  // only, so after 20:00 it is the one that has just ended. `now` is the engine's wall clock.
  static bool IsTodayAnySimpleGamePlayed(engine::DateTime date);
  static bool IsTodayAnySimpleGamePlayed(engine::DateTime date, engine::DateTime now);

  // One element, each with the same chance, drawn anew on every call; nothing for an empty
  // sequence. Works on table rows and on key-and-row pairs alike.
  template <std::ranges::forward_range R, std::uniform_random_bit_generator G>
  static std::optional<std::ranges::range_value_t<R>> RandomGet(const R& list, G& random) {
    const auto count = static_cast<uint64_t>(std::ranges::distance(list));
    if (count == 0) return std::nullopt;
    std::uniform_int_distribution<uint64_t> pick(0, count - 1);
    auto it = std::ranges::begin(list);
    std::ranges::advance(it, static_cast<std::ranges::range_difference_t<R>>(pick(random)));
    return *it;
  }
  template <std::ranges::forward_range R>
  static std::optional<std::ranges::range_value_t<R>> RandomGet(const R& list) {
    return RandomGet(list, DefaultRandom());
  }

  // The process-wide source RandomGet uses when none is given.
  static std::mt19937_64& DefaultRandom();
};
