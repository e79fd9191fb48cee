#pragma once
// The save store's value records and the key-to-record maps that hold them.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"

namespace com::lumora::stagehand {

struct UString {
  std::string Key;
  std::string Value;
};

struct UFloat {
  std::string Key;
  float Value = 0.0f;
};

struct UInteger {
  std::string Key;
  int32_t Value = 0;
};

struct UBoolean {
  std::string Key;
  bool Value = false;
};

struct UVector2 {
  std::string Key;
  float ValueX = 0.0f;
  float ValueY = 0.0f;
  engine::Vector2 ToVector2() const { return {ValueX, ValueY}; }
};

struct UVector3 {
  std::string Key;
  float ValueX = 0.0f;
  float ValueY = 0.0f;
  float ValueZ = 0.0f;
  engine::Vector3 ToVector3() const { return {ValueX, ValueY, ValueZ}; }
  engine::Vector2 ToVector2() const { return {ValueX, ValueY}; }
};

// Keys compare ordinally ignoring case: the folded form upper-cases ASCII, Latin-1, Latin
// Extended-A, Greek, Cyrillic and full-width Latin letters and leaves every other byte alone.
std::string FoldKeyCase(std::string_view key);

// The text with every invalid UTF-8 sequence replaced by U+FFFD; `changed` tells whether any was.
std::string ToValidUtf8(std::string_view text, bool* changed = nullptr);

// A map from key to record that ignores letter case, keeps the spelling a key was first stored
// with, and iterates in insertion order (the order the payload is written in).
template <class Record>
class XPlayerPrefsPool {
 public:
  struct Entry {
    std::string key;  // the map key as first stored
    Record record;
  };

  const Record* Find(std::string_view key) const {
    auto it = _index.find(FoldKeyCase(key));
    return it == _index.end() ? nullptr : &_entries[it->second].record;
  }
  Record* Find(std::string_view key) {
    return const_cast<Record*>(static_cast<const XPlayerPrefsPool&>(*this).Find(key));
  }

  // The record stored under key; a new one (its Key set to key) when none matches.
  Record& FindOrAdd(std::string_view key) {
    auto [it, added] = _index.try_emplace(FoldKeyCase(key), _entries.size());
    if (added) {
      Record record{};
      record.Key = std::string(key);
      _entries.push_back({std::string(key), std::move(record)});
    }
    return _entries[it->second].record;
  }

  bool Remove(std::string_view key) {
    auto it = _index.find(FoldKeyCase(key));
    if (it == _index.end()) return false;
    const size_t removed = it->second;
    _index.erase(it);
    _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(removed));
    for (auto& [folded, position] : _index)
      if (position > removed) --position;
    return true;
  }

  void Clear() {
    _entries.clear();
    _index.clear();
  }

  size_t Size() const { return _entries.size(); }
  bool Empty() const { return _entries.empty(); }
  const std::vector<Entry>& Entries() const { return _entries; }

 private:
  std::vector<Entry> _entries;
  std::unordered_map<std::string, size_t> _index;  // folded key -> position in _entries
};

}  // namespace com::lumora::stagehand
