#include "engine/Json.h"

#include "engine/Log.h"

namespace engine::json {
namespace {

// Brackets outside strings nest no deeper than kMaxDepth; the parser itself sets no limit.
bool NestsWithinLimit(std::string_view text) {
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
      if (++depth > kMaxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

template <class Json>
std::optional<Json> ParseAs(std::string_view text) {
  if (!NestsWithinLimit(text)) return std::nullopt;
  try {
    Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) return std::nullopt;
    return document;
  } catch (const std::exception&) {
    return std::nullopt;  // allow_exceptions covers syntax only; nothing else may escape either
  }
}

template <class Json>
std::string DumpAs(const Json& document, int indent, std::string_view what) {
  try {
    return document.dump(indent);
  } catch (const nlohmann::json::type_error&) {
    Log::Warning("[Json]a text in " + std::string(what) + " is not valid UTF-8; its bad bytes are written as U+FFFD");
    return document.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

}  // namespace

std::optional<nlohmann::json> Parse(std::string_view text) { return ParseAs<nlohmann::json>(text); }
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
