#pragma once
// Platform preferences: integer, float and text values under text keys, saved on request.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class IPreferences {
 public:
  virtual ~IPreferences() = default;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
  virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // Writes what changed to storage and flushes it.
  virtual void Save() = 0;
  // Save in two steps, for a caller with a file of its own to write meanwhile: StartSave writes
  // and sets the bytes on their way to the disk, FinishSave returns once they are flushed. Nothing
  // is changed between the two. Stores that cannot split do all of it in FinishSave.
  virtual void StartSave() {}
  virtual void FinishSave() { Save(); }
};

}  // namespace engine
