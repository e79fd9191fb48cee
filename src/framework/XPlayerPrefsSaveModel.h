#pragma once
// The save store's in-memory model: six typed maps, loaded from the save file (or its backup
// copy in the platform preferences) and written back on request.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/Preferences.h"
#include "framework/XPlayerPrefsImage.h"
#include "framework/XPlayerPrefsValues.h"

namespace com::lumora::stagehand {

enum class XPlayerPrefsSaveResult {
  Written,        // the file and the backup were rewritten
  Unchanged,      // the payload equals the one written last; nothing was written
  NothingToSave,  // no change since the last save, or a save of this model is in progress
  Failed,         // the file could not be written (the backup may already be updated)
};

// Where the last load took its maps from.
enum class XPlayerPrefsLoadSource {
  NotLoaded,  // no load has run
  NoFile,     // there was no file: the store starts empty and the backup is not consulted
  File,
  Backup,     // the file was unusable and the backup was
  Empty,      // neither the file nor the backup was usable
};

// Why each copy was or was not used by the last load.
struct XPlayerPrefsLoadReport {
  XPlayerPrefsLoadSource source = XPlayerPrefsLoadSource::NotLoaded;
  std::string fileProblem;    // empty when the file was used or absent
  std::string backupProblem;  // empty when the backup was used or not consulted
};

class XPlayerPrefsSaveModel {
 public:
  static constexpr std::string_view BK_SUFFIX = "_bkdata";
  // What LoadFromBackup reads when the preference is absent; decodes to six bytes, so no backup.
  static constexpr std::string_view NO_BACKUP = "JTdCJTdE";

  explicit XPlayerPrefsSaveModel(engine::IPreferences& preferences);

  int32_t GetInt(std::string_view key, int32_t defaultValue) const;
  std::string GetString(std::string_view key, std::string_view defaultValue) const;
  bool GetBool(std::string_view key, bool defaultValue) const;
  float GetFloat(std::string_view key, float defaultValue) const;
  engine::Vector2 GetVector2(std::string_view key, engine::Vector2 defaultValue) const;
  engine::Vector3 GetVector3(std::string_view key, engine::Vector3 defaultValue) const;

  // Keys and texts that are not valid UTF-8 are stored with U+FFFD in place of the bad bytes
  // (and a warning), so that what is kept in memory is exactly what the file reads back.
  void SetInt(std::string_view key, int32_t value);
  void SetString(std::string_view key, std::string_view value);
  void SetBool(std::string_view key, bool value);
  void SetFloat(std::string_view key, float value);
  void SetVector2(std::string_view key, engine::Vector2 value);
  void SetVector3(std::string_view key, engine::Vector3 value);

  bool HasKey(std::string_view key) const;  // in any of the six maps
  void RemoveKey(std::string_view key);     // from all six maps
  void DeleteAll();

  // Writes the backup copy into the preferences and the file, the backup flushed before the file
  // is replaced. `onComplete` runs when
  // the save ran through (also when nothing needed writing), not when it failed or was skipped.
  XPlayerPrefsSaveResult Save(const std::filesystem::path& path, std::string_view fileName,
                              const std::function<void()>& onComplete);
  void LoadFromData(const std::filesystem::path& path, std::string_view fileName);
  void LoadFromBackup(const std::filesystem::path& path, std::string_view fileName);

  static std::string EncodeBase64(std::string_view bytes);
  // The same into `out`, whose buffer is reused.
  static void EncodeBase64(std::string_view bytes, std::string& out);
  // Standard alphabet with padding; ASCII white space is skipped. Nothing for malformed text.
  static std::optional<std::string> DecodeBase64(std::string_view result);

  // The payload JSON of the current maps, byte for byte as the file holds it.
  std::string SerializePayload() const;

  bool IsLoaded() const { return isLoaded; }
  bool IsChanged() const { return isChanged; }
  const XPlayerPrefsLoadReport& LastLoad() const { return lastLoad; }
  const std::string& ChunkData() const { return chunkdata; }

  const XPlayerPrefsPool<UString>& StrPool() const { return strPool; }
  const XPlayerPrefsPool<UFloat>& FloatPool() const { return floatPool; }
  const XPlayerPrefsPool<UInteger>& IntPool() const { return intPool; }
  const XPlayerPrefsPool<UBoolean>& BoolPool() const { return boolPool; }
  const XPlayerPrefsPool<UVector2>& Vector2Pool() const { return vector2Pool; }
  const XPlayerPrefsPool<UVector3>& Vector3Pool() const { return vector3Pool; }

 private:
  // Takes over the maps of a readable payload; false (maps untouched) when it is not a model.
  bool TakeOverPayload(std::string_view payload, std::string& problem);
  void ClearPools();
  void AppendPayload(std::string& out) const;

  engine::IPreferences& _preferences;
  bool isLoaded = false;
  bool isChanged = false;
  XPlayerPrefsPool<UString> strPool;
  XPlayerPrefsPool<UFloat> floatPool;
  XPlayerPrefsPool<UInteger> intPool;
  XPlayerPrefsPool<UBoolean> boolPool;
  XPlayerPrefsPool<UVector2> vector2Pool;
  XPlayerPrefsPool<UVector3> vector3Pool;
  std::string savePath;
  std::string saveName;
  // CRC of the payload written last; none until a write succeeded in this run, so that the
  // first save always writes (a payload's CRC can be any 32-bit value, -255 included).
  std::optional<int32_t> lastCrc;
  bool inFSWrite = false;
  std::string chunkdata;
  // Buffers of the save being made, kept between saves so that their memory is reused.
  std::string nextImage;
  std::string backupText;
  XPlayerPrefsLoadReport lastLoad;
};

}  // namespace com::lumora::stagehand
