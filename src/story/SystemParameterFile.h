#pragma once
// Keeps the system-scoped parameters and tables (the economy, unlocks) in their own JSON file in
// the user data directory, apart from the story saves.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Diagnostic.h"
#include "engine/DurableWrite.h"
#include "story/ParameterStore.h"

namespace story {

class SystemParameterFile {
 public:
  static constexpr std::string_view FileName = "system_params.json";

  enum class LoadResult { Loaded, Missing, Damaged };
  struct LoadReport {
    LoadResult result = LoadResult::Missing;
    std::optional<engine::Diagnostic> problem;  // why a damaged file was not loaded
  };

  // The store must outlive this object.
  explicit SystemParameterFile(ParameterStore& store) : store_(store), savedCount_(store.SystemChangeCount()) {}

  // Resets the system values to the sheet's defaults, then applies the stored ones; stored values
  // the sheet no longer defines, or of a changed type, are skipped with a warning. A missing file is
  // a first run. A damaged file is logged, leaves the defaults and stays untouched until a system
  // value changes; the first write over it keeps a copy "<file>.damaged" first.
  LoadReport Load(const std::filesystem::path& path);

  // Writes the system values when one changed since the last load or write; true when written.
  // A failed write is logged and tried again at the next call.
  bool SaveIfChanged(const std::filesystem::path& path, engine::WritePacing pacing = engine::WritePacing::Now);

  bool HasUnsavedChanges() const { return store_.SystemChangeCount() != savedCount_; }

 private:
  bool KeepDamagedCopy(const std::filesystem::path& path);

  ParameterStore& store_;
  uint64_t savedCount_;
  std::optional<std::filesystem::path> damagedPath_;  // a damaged file not yet copied away
  std::optional<std::string> damagedBytes_;
};

}  // namespace story
