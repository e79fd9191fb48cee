#pragma once
// Platform preferences kept in one JSON file, loaded when constructed and written on Save().
// Long texts (the save store's backup among them) live in files of their own beside it, so that
// saving one of them rewrites neither the JSON file nor the other values.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/DurableWrite.h"
#include "engine/MemoryPreferences.h"

namespace engine {

class FilePreferences : public IPreferences {
 public:
  // Texts at least this long are kept in their own file.
  static constexpr size_t kOwnFileBytes = 128;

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
  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  // Writes what changed since the last save: each changed long text into its own file first,
  // then the JSON file when its content changed (durably). A failed write is logged, leaves the
  // previous files in place, and is tried again by the next Save().
  void Save() override;
  // The long texts' files are written at the start and flushed at the finish, which then writes
  // the JSON file.
  void StartSave() override;
  void FinishSave() override;

  const std::filesystem::path& Path() const { return path_; }
  // The two files that take turns holding the text under `key` while it is long (absent ones
  // are not yet written).
  std::filesystem::path OwnFilePath(std::string_view key, int slot) const;

 private:
  // A long text's two files: each write goes to the one not holding the newest copy, so a write
  // cut short leaves the previous copy whole.
  struct OwnFile {
    std::string name;       // base name beside the JSON file
    uint64_t sequence = 0;  // of the newest whole copy
    int slot = 1;           // the file holding it; the first write goes to slot 0
  };

  void Load();
  void LoadOwnFile(const std::string& key, const std::string& name, size_t& skipped);
  void Changed(std::string_view key);
  std::string NameFor(std::string_view key) const;
  std::filesystem::path SlotPath(const std::string& name, int slot) const;

  std::filesystem::path path_;
  MemoryPreferences values_;
  std::map<std::string, OwnFile, std::less<>> ownFiles_;  // long texts as the JSON file lists them
  std::set<std::string, std::less<>> changedLong_;        // long texts changed since the last save
  bool changed_ = false;                                  // the JSON file's content changed
  std::string ownBytes_;                                  // the buffer a long text's file is written from
  // A save between its start and its finish: the long texts' files as they will be listed, and
  // their writes.
  struct StartedSave {
    // Spelt out: clang does not count a nested class with member initializers as default
    // constructible inside its enclosing class, which std::optional asks.
    StartedSave() : ok(true) {}
    std::map<std::string, OwnFile, std::less<>> own;
    std::vector<PendingInPlaceWrite> writes;
    bool ok;  // every write started
  };
  std::optional<StartedSave> started_;
};

}  // namespace engine
