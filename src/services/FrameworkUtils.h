#pragma once
// JSON helpers of the framework (objects mapped by member name through nlohmann-json's
// to_json/from_json) and the random analytics user id.
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/Json.h"
#include "engine/TypeName.h"

namespace com::lumora::stagehand {

class FrameworkUtils {
 public:
  FrameworkUtils() = delete;

  // Text that is not valid UTF-8 is written with replacement characters rather than failing.
  template <class T>
  static std::string JsonSerialize(const T& value, bool indented = false) {
    const nlohmann::json json = value;
    return json.dump(indented ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
  }

  // U+FEFF at either end is ignored. JSON null gives nothing; so does text that is not valid JSON
  // or does not fit T, with a warning that says why.
  template <class T>
  static std::optional<T> JsonDeserialize(std::string_view text) {
    try {
      const auto json = engine::json::Parse(TrimByteOrderMarks(text));
      if (!json) throw std::invalid_argument("the text is not readable JSON");
      if (json->is_null()) return std::nullopt;
      return json->template get<T>();
    } catch (const std::exception& e) {
      ReportDeserializeFailure(engine::PlainTypeName<T>(), e.what());
      return std::nullopt;
    }
  }

  // The stored "player-uuid" preference, or a new one: "ios", "android" or "player" followed by
  // 32 lower-case hexadecimal digits, stored and saved.
  static std::string GetRandomUserId();

  static std::string_view TrimByteOrderMarks(std::string_view text);

 private:
  static void ReportDeserializeFailure(std::string_view typeName, std::string_view reason);
};

}  // namespace com::lumora::stagehand
