#pragma once
// A dynamically typed scenario value: integer, decimal, boolean or text.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace story {

enum class ValueType : uint8_t { Int, Float, Bool, String };

std::string_view ValueTypeName(ValueType type);

class Value {
 public:
  Value() : data_(0) {}
  Value(int v) : data_(v) {}
  Value(float v) : data_(v) {}
  Value(double v) : data_(static_cast<float>(v)) {}
  Value(bool v) : data_(v) {}
  Value(std::string v) : data_(std::move(v)) {}
  Value(std::string_view v) : data_(std::string(v)) {}
  Value(const char* v) : data_(std::string(v)) {}

  ValueType Type() const { return static_cast<ValueType>(data_.index()); }
  bool IsInt() const { return Type() == ValueType::Int; }
  bool IsFloat() const { return Type() == ValueType::Float; }
  bool IsBool() const { return Type() == ValueType::Bool; }
  bool IsString() const { return Type() == ValueType::String; }
  bool IsNumber() const { return IsInt() || IsFloat(); }

  // Exact accessors; the caller checks the type first.
  int AsInt() const { return std::get<int>(data_); }
  float AsFloat() const { return std::get<float>(data_); }
  bool AsBool() const { return std::get<bool>(data_); }
  const std::string& AsString() const { return std::get<std::string>(data_); }

  // Numeric view of an integer or decimal (0 for other types).
  double ToNumber() const;
  // The text a writer would expect to see: 3, 1.5, true, text as is.
  std::string ToString() const;

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<int, float, bool, std::string> data_;
};

}  // namespace story
