#pragma once
// Reading and writing the JSON files the game keeps. Everything read from a file may be of any
// type, so reads are typed and never throw: a member that is missing or of another type reads
// as nothing, and the caller refuses the file with its own log line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/Diagnostic.h"

namespace engine::json {

// Deeper nesting than any file the game writes; refused before the parser sees it.
inline constexpr int kMaxDepth = 64;

// The document, or nothing when the text is not JSON (or nests deeper than kMaxDepth).
std::optional<nlohmann::json> Parse(std::string_view text);
// The same; when there is no document, `stoppedAt` tells where reading stopped.
std::optional<nlohmann::json> Parse(std::string_view text, TextPosition& stoppedAt);
std::optional<nlohmann::ordered_json> ParseOrdered(std::string_view text);

// The member of an object, or null when the value is not an object or has no such member.
template <class Json>
const Json* Member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

template <class Json>
std::optional<std::string> Text(const Json& object, std::string_view key) {
  const Json* v = Member(object, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->template get<std::string>();
}

// An integer member within [min, max]; fractions and floats do not count.
template <class Json>
std::optional<int64_t> Integer(const Json& object, std::string_view key, int64_t min = INT64_MIN,
                               int64_t max = INT64_MAX) {
  const Json* v = Member(object, key);
  if (!v || !v->is_number_integer()) return std::nullopt;
  if (v->is_number_unsigned()) {
    const uint64_t u = v->template get<uint64_t>();
    if (u > static_cast<uint64_t>(INT64_MAX) || static_cast<int64_t>(u) > max || static_cast<int64_t>(u) < min)
      return std::nullopt;
    return static_cast<int64_t>(u);
  }
  const int64_t i = v->template get<int64_t>();
  if (i < min || i > max) return std::nullopt;
  return i;
}

template <class Json>
std::optional<bool> Bool(const Json& object, std::string_view key) {
  const Json* v = Member(object, key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->template get<bool>();
}

// An object or array member, or null when missing or of another type.
template <class Json>
const Json* Object(const Json& object, std::string_view key) {
  const Json* v = Member(object, key);
  return v && v->is_object() ? v : nullptr;
}
template <class Json>
const Json* Array(const Json& object, std::string_view key) {
  const Json* v = Member(object, key);
  return v && v->is_array() ? v : nullptr;
}

// The text of a document (indent < 0: one line). Text that is not valid UTF-8 cannot be JSON:
// its bad bytes are written as U+FFFD with one warning line naming `what`, never an exception.
std::string Dump(const nlohmann::json& document, int indent, std::string_view what);
std::string Dump(const nlohmann::ordered_json& document, int indent, std::string_view what);

}  // namespace engine::json
