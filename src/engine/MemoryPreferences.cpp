/*
 * Keeps all preferences in one map whose values are an int, a float or a string. Getters never
 * convert: a missing key or another stored type yields the caller's default. Setters go through
 * Put, except that SetString first tries to overwrite an existing string in place.
 */
#include "engine/MemoryPreferences.h"

namespace engine {

bool MemoryPreferences::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int MemoryPreferences::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // get_if gives null on a type mismatch instead of throwing: after SetFloat("v", 2.0f),
  // GetInt("v", 7) returns 7.
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : defaultValue;
}

float MemoryPreferences::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* value = std::get_if<float>(&it->second);
  return value ? *value : defaultValue;
}

std::string MemoryPreferences::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(defaultValue);
}

void MemoryPreferences::Put(std::string_view key, Value value) {
  // The map's transparent comparison lets find take the view directly, so a key string is built
  // only for a new entry.
  auto it = values_.find(key);
  if (it == values_.end())
    values_.emplace(std::string(key), std::move(value));
  else
    it->second = std::move(value);
}

void MemoryPreferences::SetInt(std::string_view key, int value) { Put(key, value); }
void MemoryPreferences::SetFloat(std::string_view key, float value) { Put(key, value); }
void MemoryPreferences::SetString(std::string_view key, std::string_view value) {
  // A long text rewritten on every save (the save store's backup) keeps its buffer.
  if (auto it = values_.find(key); it != values_.end())
    if (auto* text = std::get_if<std::string>(&it->second)) {
      text->assign(value);
      return;
    }
  // Reached for a new key or one holding a number, which then becomes a string.
  Put(key, std::string(value));
}

void MemoryPreferences::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void MemoryPreferences::DeleteAll() { values_.clear(); }

}  // namespace engine
