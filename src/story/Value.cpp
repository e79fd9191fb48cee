/*
 * Converts the tagged scenario value into type names, numbers and text, choosing by its type
 * before it uses the matching exact accessor.
 */
#include "story/Value.h"

#include <fmt/format.h>

namespace story {

std::string_view ValueTypeName(ValueType type) {
  switch (type) {
    case ValueType::Int: return "int";
    case ValueType::Float: return "float";
    case ValueType::Bool: return "bool";
    case ValueType::String: return "string";
  }
  return "int";
}

double Value::ToNumber() const {
  if (IsInt()) return AsInt();
  if (IsFloat()) return AsFloat();
  return 0.0;
}

std::string Value::ToString() const {
  switch (Type()) {
    case ValueType::Int: return std::to_string(AsInt());
    // Gives the short form, 1.5 where std::to_string would write 1.500000.
    case ValueType::Float: return fmt::format("{}", AsFloat());
    case ValueType::Bool: return AsBool() ? "true" : "false";
    case ValueType::String: return AsString();
  }
  return {};
}

}  // namespace story
