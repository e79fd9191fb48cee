#include "engine/Json.h"

#include "engine/Log.h"

namespace engine::json {
namespace {

// Brackets outside strings nest no deeper than kMaxDepth (the parser itself sets no limit):
// the offset of the first bracket too deep, or npos.
size_t TooDeepAt(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

template <class Json>
std::optional<Json> ParseAs(std::string_view text, TextPosition* stoppedAt = nullptr) {
  if (const size_t deep = TooDeepAt(text); deep != std::string_view::npos) {
    if (stoppedAt) *stoppedAt = PositionOf(text, deep);
    return std::nullopt;
  }
  try {
    return Json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The error counts bytes from 1 and names the last one it read.
    if (stoppedAt) *stoppedAt = PositionOf(text, e.byte > 0 ? e.byte - 1 : 0);
    return std::nullopt;
  } catch (const std::exception&) {
    if (stoppedAt) *stoppedAt = TextPosition{};
    return std::nullopt;  // nothing but syntax should fail, and nothing may escape either
  }
}

template <class Json>
std::string DumpAs(const Json& document, int indent, std::string_view what) {
  try {
    return document.dump(indent);
  } catch (const nlohmann::json::type_error&) {
    Log::Warning("Json", "a text in " + std::string(what) + " is not valid UTF-8; its bad bytes are written as U+FFFD");
    return document.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

}  // namespace

std::optional<nlohmann::json> Parse(std::string_view text) { return ParseAs<nlohmann::json>(text); }
std::optional<nlohmann::json> Parse(std::string_view text, TextPosition& stoppedAt) {
  return ParseAs<nlohmann::json>(text, &stoppedAt);
}
std::optional<nlohmann::ordered_json> ParseOrdered(std::string_view text) {
  return ParseAs<nlohmann::ordered_json>(text);
}

std::string Dump(const nlohmann::json& document, int indent, std::string_view what) {
  return DumpAs(document, indent, what);
}
std::string Dump(const nlohmann::ordered_json& document, int indent, std::string_view what) {
  return DumpAs(document, indent, what);
}

}  // namespace engine::json
