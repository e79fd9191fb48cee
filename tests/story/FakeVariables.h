#pragma once
// A parameter store for tests of the player and its expressions: a fixed set of keys; unknown
// keys and values of another type are refused, as the real store refuses them.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "story/Variables.h"

namespace story_test {

class FakeVariables : public story::IVariables {
 public:
  std::map<std::string, story::Value, std::less<>> values;
  std::optional<story::Value> TryGet(std::string_view key) const override {
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  bool Set(std::string_view key, const story::Value& value) override {
    const auto it = values.find(key);
    if (it == values.end() || it->second.Type() != value.Type()) return false;
    it->second = value;
    return true;
  }
};

}  // namespace story_test
