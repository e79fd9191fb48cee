/*
 * Loads the system-scope parameters from a JSON file and writes them back when they have changed.
 * The store's change counter drives saving: savedCount_ remembers its value at the last load or
 * successful write, and an equal count means there is nothing to write. When a file cannot be read
 * or parsed, the store falls back to defaults and the path is remembered, so that SaveIfChanged
 * first tries to copy the damaged file before overwriting it.
 */
#include "story/SystemParameterFile.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/DurableWrite.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace story {
namespace {

constexpr engine::Logger kLog{"SystemParameterFile"};
constexpr int kFormatVersion = 1;

}  // namespace

SystemParameterFile::LoadReport SystemParameterFile::Load(const std::filesystem::path& path) {
  damagedPath_.reset();
  damagedBytes_.reset();
  // Must be called after the store has been reset or restored, so that the count taken includes
  // the changes made by loading.
  auto finish = [&](LoadResult result, std::optional<engine::Diagnostic> problem = std::nullopt) {
    // Loading is not a change: nothing needs writing until a value moves.
    savedCount_ = store_.SystemChangeCount();
    return LoadReport{result, std::move(problem)};
  };

  std::error_code ec;
  // Tells a missing file, which is normal on a first run, from one that exists but cannot be read.
  // The error_code overload returns false on failure instead of throwing.
  const bool exists = std::filesystem::exists(path, ec);
  auto bytes = engine::ReadWholeFile(path);
  if (!bytes) {
    store_.ResetToDefaults(ParameterScope::System);
    if (!exists) {
      kLog.Info(fmt::format("no {} yet; system values start from the sheet", path.string()));
      return finish(LoadResult::Missing);
    }
    kLog.Error(fmt::format("cannot read {}; system values start from the sheet", path.string()));
    // Only the path is noted, as there are no bytes to keep; KeepDamagedCopy tries to read the
    // file again before the next write.
    damagedPath_ = path;
    return finish(LoadResult::Damaged, engine::Diagnostic::Error(path.string(), 0, "the file cannot be read"));
  }

  engine::TextPosition stoppedAt;
  const auto json = engine::json::Parse(*bytes, stoppedAt);
  if (!json || !json->is_object()) {
    std::optional<engine::Diagnostic> problem =
        json ? engine::Diagnostic::Error(path.string(), 0, "not a JSON object")
             : engine::Diagnostic::Error(path.string(), stoppedAt.line, "not JSON", stoppedAt.column);
    store_.ResetToDefaults(ParameterScope::System);
    kLog.Error(fmt::format("{} is damaged ({}); system values start from the sheet, the file is kept", path.string(),
                           problem->message));
    damagedPath_ = path;
    damagedBytes_ = std::move(bytes);
    return finish(LoadResult::Damaged, std::move(problem));
  }
  store_.RestoreSystemScope(*json);
  return finish(LoadResult::Loaded);
}

// True means that saving may go on, even when the file is still unreadable and nothing could be
// copied. False means that the bytes were there but the copy failed.
bool SystemParameterFile::KeepDamagedCopy(const std::filesystem::path& path) {
  if (!damagedBytes_) damagedBytes_ = engine::ReadWholeFile(path);
  if (!damagedBytes_) {
    kLog.Warning(fmt::format("cannot keep a copy of the unreadable {}", path.string()));
    return true;
  }
  const auto copy = engine::KeepDamagedCopy(path, *damagedBytes_);
  if (!copy) return false;
  kLog.Warning(fmt::format("kept the damaged {} as {}", path.string(), copy->string()));
  return true;
}

bool SystemParameterFile::SaveIfChanged(const std::filesystem::path& path, engine::WritePacing pacing) {
  // Taken before the snapshot and stored only after a successful write. Any early return leaves
  // savedCount_ as it was, so a later call tries again.
  const uint64_t count = store_.SystemChangeCount();
  if (count == savedCount_) return false;
  if (!engine::DurableWriteIsDue(path, pacing)) return false;
  // Writing to another path does not touch the damaged file, so no copy is needed then.
  if (damagedPath_ && *damagedPath_ == path) {
    // Without the copy the damaged file would be gone for good; try again next time.
    if (!KeepDamagedCopy(path)) return false;
    damagedPath_.reset();
    damagedBytes_.reset();
  }
  nlohmann::json json = store_.SnapshotSystemScope();
  json["version"] = kFormatVersion;
  const std::string text = engine::json::Dump(json, 2, path.filename().string());
  if (!engine::WriteFileDurably(path, text)) return false;
  savedCount_ = count;
  return true;
}

}  // namespace story
