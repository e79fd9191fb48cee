#include "story/SystemParameterFile.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/DurableWrite.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace story {
namespace {

constexpr std::string_view kTag = "[SystemParameterFile]";
constexpr int kFormatVersion = 1;

}  // namespace

SystemParameterFile::LoadResult SystemParameterFile::Load(const std::filesystem::path& path) {
  damagedPath_.reset();
  damagedBytes_.reset();
  auto finish = [&](LoadResult result) {
    // Loading is not a change: nothing needs writing until a value moves.
    savedCount_ = store_.SystemChangeCount();
    return result;
  };

  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec);
  auto bytes = engine::ReadWholeFile(path);
  if (!bytes) {
    store_.ResetToDefaults(ParameterScope::System);
    if (!exists) {
      engine::Log::Info(fmt::format("{}no {} yet; system values start from the sheet", kTag, path.string()));
      return finish(LoadResult::Missing);
    }
    engine::Log::Error(fmt::format("{}cannot read {}; system values start from the sheet", kTag, path.string()));
    damagedPath_ = path;
    return finish(LoadResult::Damaged);
  }

  const auto json = engine::json::Parse(*bytes);
  if (!json || !json->is_object()) {
    store_.ResetToDefaults(ParameterScope::System);
    engine::Log::Error(fmt::format("{}{} is damaged ({}); system values start from the sheet, the file is kept",
                                   kTag, path.string(), !json ? "not JSON" : "not a JSON object"));
    damagedPath_ = path;
    damagedBytes_ = std::move(bytes);
    return finish(LoadResult::Damaged);
  }
  store_.RestoreSystemScope(*json);
  return finish(LoadResult::Loaded);
}

bool SystemParameterFile::KeepDamagedCopy(const std::filesystem::path& path) {
  if (!damagedBytes_) damagedBytes_ = engine::ReadWholeFile(path);
  if (!damagedBytes_) {
    engine::Log::Warning(fmt::format("{}cannot keep a copy of the unreadable {}", kTag, path.string()));
    return true;
  }
  const auto copy = engine::KeepDamagedCopy(path, *damagedBytes_);
  if (!copy) return false;
  engine::Log::Warning(fmt::format("{}kept the damaged {} as {}", kTag, path.string(), copy->string()));
  return true;
}

bool SystemParameterFile::SaveIfChanged(const std::filesystem::path& path, engine::WritePacing pacing) {
  const uint64_t count = store_.SystemChangeCount();
  if (count == savedCount_) return false;
  if (!engine::DurableWriteIsDue(path, pacing)) return false;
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
