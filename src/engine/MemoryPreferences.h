#pragma once
// Preferences held in memory only; tests count the saves.
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/Preferences.h"

namespace engine {

class MemoryPreferences : public IPreferences {
 public:
  // Each key keeps the type it was last set with; reading it as another type gives the default.
  using Value = std::variant<int, float, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;

  bool HasKey(std::string_view key) const override;
  int GetInt(std::string_view key, int defaultValue = 0) const override;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Save() override { ++saveCount_; }

  int SaveCount() const { return saveCount_; }
  const Values& All() const { return values_; }

 private:
  void Put(std::string_view key, Value value);

  Values values_;
  int saveCount_ = 0;
};

}  // namespace engine
