#pragma once
// What the scenario player and its expressions need of the parameter store.
#include <optional>
#include <string_view>

#include "story/Value.h"

namespace story {

class IVariables {
 public:
  virtual ~IVariables() = default;
  // The value under a plain or table-field key, or nothing when the key is not defined.
  virtual std::optional<Value> TryGet(std::string_view key) const = 0;
  // Writes a value; false (and a log line) when the key is not defined or the type does not fit.
  virtual bool Set(std::string_view key, const Value& value) = 0;
};

}  // namespace story
