/*
 * Puts a static key-value store in front of one save model that is loaded lazily. The operations
 * go through PreCheckSaveData, which loads the model on the first call and refuses while no
 * preferences are set; setters then store nothing and getters return the caller's default. Setters
 * and DeleteKey change only the model in memory, while Save and DeleteAll also have the model
 * write itself out. Configure must therefore come before the first use, and calling it again drops
 * unsaved changes.
 */
#include "framework/XPlayerPrefs.h"

#include "engine/Log.h"

namespace com::lumora::stagehand {
namespace {

// A function-local static is built on the first call, so the set-up is ready even for code that
// runs during static initialisation.
XPlayerPrefsSetup& Setup() {
  static XPlayerPrefsSetup setup;
  return setup;
}

}  // namespace

bool XPlayerPrefs::isLoaded = false;
std::unique_ptr<XPlayerPrefsSaveModel> XPlayerPrefs::saveModel;

// Reset also clears the set-up, so it has to run before the new one is moved in.
void XPlayerPrefs::Configure(XPlayerPrefsSetup setup) {
  Reset();
  Setup() = std::move(setup);
}

void XPlayerPrefs::Init(const std::filesystem::path& directory, engine::IPreferences& preferences) {
  // Repeating the same set-up keeps the loaded model and its unsaved changes.
  const auto& setup = Setup();
  // Preferences are compared by address and the directory by its path value. A changed set-up
  // replaces the whole struct, so it carries no listener hook.
  if (setup.preferences != &preferences || setup.directory != directory) Configure({directory, &preferences, {}});
  Init();
}

void XPlayerPrefs::Init() { PreCheckSaveData(); }

void XPlayerPrefs::Reset() {
  isLoaded = false;
  saveModel.reset();
  Setup() = {};
}

bool XPlayerPrefs::IsConfigured() { return Setup().preferences != nullptr; }

bool XPlayerPrefs::PreCheckSaveData() {
  if (isLoaded) return true;
  const auto& setup = Setup();
  if (!setup.preferences) {
    engine::Log::Error("XPlayerPrefs", "used before it was given its directory and preferences; the call is ignored");
    return false;
  }
  // Loading into a local first means that a load that throws leaves the store unloaded, and the
  // next call tries again.
  auto model = std::make_unique<XPlayerPrefsSaveModel>(*setup.preferences);
  model->LoadFromData(setup.directory, SaveFileName);
  saveModel = std::move(model);
  // Set before the hook runs: the listener's own start calls Init, which must return at once here
  // instead of loading a second model and running the hook again.
  isLoaded = true;
  // After the load, so that a listener which touches the store on creation finds it ready.
  if (setup.ensureListener) setup.ensureListener();
  return true;
}

// While the store is unconfigured this gives an empty path, so GetSavePath yields just the bare
// file name.
std::filesystem::path XPlayerPrefs::GetSaveDirectory() {
  PreCheckSaveData();
  return Setup().directory;
}

std::filesystem::path XPlayerPrefs::GetSavePath() { return GetSaveDirectory() / SaveFileName; }

void XPlayerPrefs::SetInt(std::string_view key, int32_t value) { TrySetInt(key, value); }
void XPlayerPrefs::SetFloat(std::string_view key, float value) { TrySetFloat(key, value); }
void XPlayerPrefs::SetBool(std::string_view key, bool value) { TrySetBool(key, value); }
void XPlayerPrefs::SetString(std::string_view key, std::string_view value) { TrySetString(key, value); }
void XPlayerPrefs::SetVector2(std::string_view key, engine::Vector2 value) { TrySetVector2(key, value); }
void XPlayerPrefs::SetVector3(std::string_view key, engine::Vector3 value) { TrySetVector3(key, value); }

bool XPlayerPrefs::TrySetInt(std::string_view key, int32_t value) {
  if (!PreCheckSaveData()) return false;
  saveModel->SetInt(key, value);
  return true;
}

bool XPlayerPrefs::TrySetFloat(std::string_view key, float value) {
  if (!PreCheckSaveData()) return false;
  saveModel->SetFloat(key, value);
  return true;
}

bool XPlayerPrefs::TrySetBool(std::string_view key, bool value) {
  if (!PreCheckSaveData()) return false;
  saveModel->SetBool(key, value);
  return true;
}

bool XPlayerPrefs::TrySetString(std::string_view key, std::string_view value) {
  if (!PreCheckSaveData()) return false;
  saveModel->SetString(key, value);
  return true;
}

bool XPlayerPrefs::TrySetVector2(std::string_view key, engine::Vector2 value) {
  if (!PreCheckSaveData()) return false;
  saveModel->SetVector2(key, value);
  return true;
}

bool XPlayerPrefs::TrySetVector3(std::string_view key, engine::Vector3 value) {
  if (!PreCheckSaveData()) return false;
  saveModel->SetVector3(key, value);
  return true;
}

int32_t XPlayerPrefs::GetInt(std::string_view key, int32_t defaultValue) {
  return PreCheckSaveData() ? saveModel->GetInt(key, defaultValue) : defaultValue;
}

float XPlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  return PreCheckSaveData() ? saveModel->GetFloat(key, defaultValue) : defaultValue;
}

std::string XPlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return PreCheckSaveData() ? saveModel->GetString(key, defaultValue) : std::string(defaultValue);
}

engine::Vector2 XPlayerPrefs::GetVector2(std::string_view key, engine::Vector2 defaultValue) {
  return PreCheckSaveData() ? saveModel->GetVector2(key, defaultValue) : defaultValue;
}

engine::Vector3 XPlayerPrefs::GetVector3(std::string_view key, engine::Vector3 defaultValue) {
  return PreCheckSaveData() ? saveModel->GetVector3(key, defaultValue) : defaultValue;
}

// The && keeps the null model from being touched when the store is not configured.
bool XPlayerPrefs::HasKey(std::string_view key) { return PreCheckSaveData() && saveModel->HasKey(key); }

void XPlayerPrefs::DeleteKey(std::string_view key) {
  if (PreCheckSaveData()) saveModel->RemoveKey(key);
}

void XPlayerPrefs::DeleteAll() {
  if (!PreCheckSaveData()) return;
  saveModel->DeleteAll();
  Save();
}

XPlayerPrefsSaveResult XPlayerPrefs::Save() {
  if (!PreCheckSaveData()) return XPlayerPrefsSaveResult::Failed;
  return saveModel->Save(Setup().directory, SaveFileName, [] { engine::Log::Info("XPlayerPref Data saved."); });
}

}  // namespace com::lumora::stagehand
