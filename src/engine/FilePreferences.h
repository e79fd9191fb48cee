#pragma once
// Platform preferences kept in one JSON file, loaded when constructed and written on Save().
#include <filesystem>

#include "engine/MemoryPreferences.h"

namespace engine {

class FilePreferences : public IPreferences {
 public:
  // A missing file starts empty; a damaged or unreadable one logs an error and starts empty, and
  // stays on disk untouched until the next Save().
  explicit FilePreferences(std::filesystem::path path);

  bool HasKey(std::string_view key) const override { return values_.HasKey(key); }
  int GetInt(std::string_view key, int defaultValue = 0) const override { return values_.GetInt(key, defaultValue); }
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const override {
    return values_.GetFloat(key, defaultValue);
  }
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override {
    return values_.GetString(key, defaultValue);
  }
  void SetInt(std::string_view key, int value) override { values_.SetInt(key, value); }
  void SetFloat(std::string_view key, float value) override { values_.SetFloat(key, value); }
  void SetString(std::string_view key, std::string_view value) override { values_.SetString(key, value); }
  void DeleteKey(std::string_view key) override { values_.DeleteKey(key); }
  void DeleteAll() override { values_.DeleteAll(); }
  // Writes the file durably; a failed write is logged and leaves the previous file in place.
  void Save() override;

  const std::filesystem::path& Path() const { return path_; }

 private:
  void Load();

  std::filesystem::path path_;
  MemoryPreferences values_;
};

}  // namespace engine
