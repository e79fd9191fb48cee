#pragma once
// The framework's key-value save store: a class-wide facade over one model that is loaded from
// "xplayerprefs.sav" on first use and written back when a caller saves.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/Preferences.h"
#include "framework/XPlayerPrefsSaveModel.h"

namespace com::lumora::stagehand {

// What the store needs from its surroundings, handed over explicitly.
struct XPlayerPrefsSetup {
  std::filesystem::path directory;              // the private files directory
  engine::IPreferences* preferences = nullptr;  // holds the backup copy; must outlive the store
  std::function<void()> ensureListener;         // makes sure the app listener exists; run on load
};

class XPlayerPrefs {
 public:
  static constexpr std::string_view SaveFileName = "xplayerprefs.sav";

  // Hands over the collaborators. A model loaded before is dropped without saving, so the next
  // operation loads from the new place.
  static void Configure(XPlayerPrefsSetup setup);
  // Configure with a directory and preferences (unless they are the ones already given), then load.
  static void Init(const std::filesystem::path& directory, engine::IPreferences& preferences);
  // Loads the store if it is not loaded yet.
  static void Init();
  // Forgets the model and the collaborators (unsaved changes are dropped).
  static void Reset();
  static bool IsConfigured();

  static std::filesystem::path GetSaveDirectory();
  static std::filesystem::path GetSavePath();

  static void SetInt(std::string_view key, int32_t value);
  static void SetFloat(std::string_view key, float value);
  static void SetBool(std::string_view key, bool value);
  static void SetString(std::string_view key, std::string_view value);
  static void SetVector2(std::string_view key, engine::Vector2 value);
  static void SetVector3(std::string_view key, engine::Vector3 value);

  // The same; false only when the store is not configured, so nothing could be stored.
  static bool TrySetInt(std::string_view key, int32_t value);
  static bool TrySetFloat(std::string_view key, float value);
  static bool TrySetBool(std::string_view key, bool value);
  static bool TrySetString(std::string_view key, std::string_view value);
  static bool TrySetVector2(std::string_view key, engine::Vector2 value);
  static bool TrySetVector3(std::string_view key, engine::Vector3 value);

  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static engine::Vector2 GetVector2(std::string_view key, engine::Vector2 defaultValue = {});
  static engine::Vector3 GetVector3(std::string_view key, engine::Vector3 defaultValue = {});

  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);  // no save
  static void DeleteAll();                      // then Save()
  // Logs "XPlayerPref Data saved." when the save ran through.
  static XPlayerPrefsSaveResult Save();

 private:
  // Loads on first use; false (with an error line) while the store is not configured.
  static bool PreCheckSaveData();

  static bool isLoaded;
  static std::unique_ptr<XPlayerPrefsSaveModel> saveModel;
};

}  // namespace com::lumora::stagehand
