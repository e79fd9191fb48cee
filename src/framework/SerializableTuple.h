/*
 * Groups two to four items into one value that can be compared, hashed, printed and stored as
 * JSON. Each size is its own specialisation of one template, and all of them pass their items to
 * the helpers in detail. Equality and hashing both use EqualityComparer of the item's type, so the
 * two agree as far as that comparer does. Items have no setters: they change only when a whole
 * tuple is assigned or loaded.
 */
#pragma once
// Stored pairs, triples and quadruples with value equality. Their hash codes end up stored
// inside the containers' data, so the combining formulas below must never change.
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "framework/HashHelpers.h"
#include "framework/SR.h"

namespace com::lumora::stagehand {

namespace detail {

// Holds for a type whose const ToString gives something convertible to std::string. The tuples
// meet it themselves, so a tuple nested in another prints through its own ToString.
template <class T>
concept HasToString = requires(const T& value) {
  { value.ToString() } -> std::convertible_to<std::string>;
};

// The text an item shows in a tuple's ToString; an empty optional shows as nothing.
template <class T>
std::string ItemText(const T& value) {
  // The order of the cases matters: ToString wins, then an optional is unwrapped and its content
  // goes through the same choice, and the rest must be formattable by fmt.
  if constexpr (HasToString<T>) {
    return value.ToString();
  } else if constexpr (IsOptional<T>::value) {
    return value ? ItemText(*value) : std::string();
  } else {
    return fmt::format("{}", value);
  }
}

// Unsigned, so that the multiplications in the hash formulas wrap around; overflow of a signed
// integer would be undefined.
template <class T>
std::uint32_t ItemHash(const T& value) {
  return static_cast<std::uint32_t>(EqualityComparer<T>().GetHashCode(value));
}

template <class T>
bool ItemEquals(const T& a, const T& b) {
  return EqualityComparer<T>().Equals(a, b);
}

}  // namespace detail

// Declared but not defined, so a number of items without a specialisation below does not compile
// as an object.
template <class... T>
class SerializableTuple;

template <class T1, class T2>
class SerializableTuple<T1, T2> {
 public:
  SerializableTuple() = default;
  SerializableTuple(T1 item1, T2 item2) : item1(std::move(item1)), item2(std::move(item2)) {}

  const T1& Item1() const { return item1; }
  const T2& Item2() const { return item2; }

  // Compares item by item in order and stops at the first difference.
  bool Equals(const SerializableTuple& other) const {
    return detail::ItemEquals(item1, other.item1) && detail::ItemEquals(item2, other.item2);
  }
  // No tuple at all compares unequal.
  bool Equals(const SerializableTuple* other) const { return other != nullptr && Equals(*other); }
  // Multiplying the first hash makes the order count: item hashes 1 and 2 give 33 ^ 2 = 35, while
  // 2 and 1 give 66 ^ 1 = 67.
  std::int32_t GetHashCode() const {
    return static_cast<std::int32_t>((detail::ItemHash(item1) * 33u) ^ detail::ItemHash(item2));
  }
  std::string ToString() const { return SR::Format("({0}, {1})", {detail::ItemText(item1), detail::ItemText(item2)}); }
  friend bool operator==(const SerializableTuple& a, const SerializableTuple& b) { return a.Equals(b); }

  friend void to_json(nlohmann::json& json, const SerializableTuple& tuple) {
    // Each inner list is a string followed by a value, which makes nlohmann build an object, not
    // an array. The names must match those read in from_json.
    json = nlohmann::json{{"item1", tuple.item1}, {"item2", tuple.item2}};
  }
  friend void from_json(const nlohmann::json& json, SerializableTuple& tuple) {
    // Filled first and assigned last, so a missing or unfit item throws while the target tuple
    // still has its old items.
    SerializableTuple loaded;
    json.at("item1").get_to(loaded.item1);
    json.at("item2").get_to(loaded.item2);
    tuple = std::move(loaded);
  }

 private:
  // The braces give a default tuple zeroed numbers instead of indeterminate ones.
  T1 item1{};
  T2 item2{};
};

template <class T1, class T2, class T3>
class SerializableTuple<T1, T2, T3> {
 public:
  SerializableTuple() = default;
  SerializableTuple(T1 item1, T2 item2, T3 item3)
      : item1(std::move(item1)), item2(std::move(item2)), item3(std::move(item3)) {}

  const T1& Item1() const { return item1; }
  const T2& Item2() const { return item2; }
  const T3& Item3() const { return item3; }

  bool Equals(const SerializableTuple& other) const {
    return detail::ItemEquals(item1, other.item1) && detail::ItemEquals(item2, other.item2) &&
           detail::ItemEquals(item3, other.item3);
  }
  bool Equals(const SerializableTuple* other) const { return other != nullptr && Equals(*other); }
  // Takes the pair's result one step further: item hashes 1, 2 and 3 give 35 * 33 = 1155, and 1155
  // ^ 3 = 1152.
  std::int32_t GetHashCode() const {
    return static_cast<std::int32_t>((((detail::ItemHash(item1) * 33u) ^ detail::ItemHash(item2)) * 33u) ^
                                     detail::ItemHash(item3));
  }
  std::string ToString() const {
    return SR::Format("({0}, {1}, {2})", {detail::ItemText(item1), detail::ItemText(item2), detail::ItemText(item3)});
  }
  friend bool operator==(const SerializableTuple& a, const SerializableTuple& b) { return a.Equals(b); }

  friend void to_json(nlohmann::json& json, const SerializableTuple& tuple) {
    json = nlohmann::json{{"item1", tuple.item1}, {"item2", tuple.item2}, {"item3", tuple.item3}};
  }
  friend void from_json(const nlohmann::json& json, SerializableTuple& tuple) {
    // Loaded aside for the same reason as in the pair: a failure at item3 must not leave item1 and
    // item2 already replaced.
    SerializableTuple loaded;
    json.at("item1").get_to(loaded.item1);
    json.at("item2").get_to(loaded.item2);
    json.at("item3").get_to(loaded.item3);
    tuple = std::move(loaded);
  }

 private:
  T1 item1{};
  T2 item2{};
  T3 item3{};
};

template <class T1, class T2, class T3, class T4>
class SerializableTuple<T1, T2, T3, T4> {
 public:
  SerializableTuple() = default;
  SerializableTuple(T1 item1, T2 item2, T3 item3, T4 item4)
      : item1(std::move(item1)), item2(std::move(item2)), item3(std::move(item3)), item4(std::move(item4)) {}

  const T1& Item1() const { return item1; }
  const T2& Item2() const { return item2; }
  const T3& Item3() const { return item3; }
  const T4& Item4() const { return item4; }

  bool Equals(const SerializableTuple& other) const {
    return detail::ItemEquals(item1, other.item1) && detail::ItemEquals(item2, other.item2) &&
           detail::ItemEquals(item3, other.item3) && detail::ItemEquals(item4, other.item4);
  }
  bool Equals(const SerializableTuple* other) const { return other != nullptr && Equals(*other); }
  // Not the three-item formula carried one step further: the third item is multiplied on its
  // own. Stored hash codes depend on exactly this.
  std::int32_t GetHashCode() const {
    // Item hashes 1, 2, 3 and 4 give 1155 ^ 99 ^ 4 = 1252, whereas carrying on from the triple's
    // 1152 would give 38016 ^ 4 = 38020.
    return static_cast<std::int32_t>((((detail::ItemHash(item1) * 33u) ^ detail::ItemHash(item2)) * 33u) ^
                                     (detail::ItemHash(item3) * 33u) ^ detail::ItemHash(item4));
  }
  std::string ToString() const {
    return SR::Format("({0}, {1}, {2}, {3})", {detail::ItemText(item1), detail::ItemText(item2),
                                               detail::ItemText(item3), detail::ItemText(item4)});
  }
  friend bool operator==(const SerializableTuple& a, const SerializableTuple& b) { return a.Equals(b); }

  friend void to_json(nlohmann::json& json, const SerializableTuple& tuple) {
    json = nlohmann::json{{"item1", tuple.item1}, {"item2", tuple.item2}, {"item3", tuple.item3}, {"item4", tuple.item4}};
  }
  friend void from_json(const nlohmann::json& json, SerializableTuple& tuple) {
    // The target is assigned only once the four items have been read.
    SerializableTuple loaded;
    json.at("item1").get_to(loaded.item1);
    json.at("item2").get_to(loaded.item2);
    json.at("item3").get_to(loaded.item3);
    json.at("item4").get_to(loaded.item4);
    tuple = std::move(loaded);
  }

 private:
  T1 item1{};
  T2 item2{};
  T3 item3{};
  T4 item4{};
};

}  // namespace com::lumora::stagehand
