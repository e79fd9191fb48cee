#pragma once
// Story saves: numbered slots, the automatic-save slot and quick save. Each save holds the
// per-save parameters and the scenario position (the label before the row and the rows after
// it, so a save outlives edits elsewhere in the scenario) under a format version. Files are
// JSON in the data directory ("save_<n>.json", "save_auto.json", "save_quick.json"), written
// durably. A file that is damaged or of an unknown version is refused with a log line and left
// as it is.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Diagnostic.h"
#include "engine/DurableWrite.h"
#include "engine/Texture.h"
#include "story/ScenarioPlayer.h"

namespace engine {
class IClock;
}

namespace story {

class AdvEngine;
class ParameterStore;

// What a save holds: the state at the last page marked as a save point, or the state at the
// moment of saving.
enum class SaveType { SavePoint, Anywhere };

enum class SaveSlotKind { Numbered, Auto, Quick };

struct SaveSlot {
  SaveSlotKind kind = SaveSlotKind::Numbered;
  int number = 0;  // Numbered only

  static SaveSlot Numbered(int number) { return SaveSlot{SaveSlotKind::Numbered, number}; }
  static SaveSlot Auto() { return SaveSlot{SaveSlotKind::Auto, 0}; }
  static SaveSlot Quick() { return SaveSlot{SaveSlotKind::Quick, 0}; }
  // "save_3.json", "save_auto.json", "save_quick.json"
  std::string FileName() const;
  friend bool operator==(const SaveSlot&, const SaveSlot&) = default;
};

// What a slot holds; empty when it holds no save.
struct SaveData {
  SaveSlot slot;
  bool hasSave = false;
  Position position;
  nlohmann::json parameters = nlohmann::json::object();  // the per-save scope's snapshot
  std::string savedAt;       // local date and time in the parameters' text form
  std::string pageText;      // the page shown when saved, for save lists
  std::string thumbnailFile; // the capture beside the save, empty for none
  std::shared_ptr<engine::Texture> thumbnail;
  // Why the slot's file was refused (damaged, of another version, unreadable); none when it
  // loaded or there is no file.
  std::optional<engine::Diagnostic> problem;
};

class SaveManager {
 public:
  static constexpr int kFormatVersion = 1;
  static constexpr int kDefaultSlotCount = 10;

  explicit SaveManager(AdvEngine& engine);
  ~SaveManager();
  SaveManager(const SaveManager&) = delete;
  SaveManager& operator=(const SaveManager&) = delete;

  // The store holding the per-save parameters and the directory the files go to; until both
  // are set, writes and reads are refused with a log line. The clock stamps saves (none: no stamp).
  void SetStorage(ParameterStore* store, std::filesystem::path dataDirectory, engine::IClock* clock = nullptr);
  bool HasStorage() const { return store_ != nullptr && !directory_.empty(); }
  const std::filesystem::path& Directory() const { return directory_; }

  SaveType GetSaveType() const { return saveType_; }
  void SetSaveType(SaveType type) { saveType_ = type; }
  int SlotCount() const { return slotCount_; }
  void SetSlotCount(int count) { slotCount_ = count > 0 ? count : 1; }

  // The picture stored with the next save.
  void SetCaptureTexture(std::shared_ptr<engine::Texture> texture) { capture_ = std::move(texture); }
  void ClearCaptureTexture() { capture_.reset(); }
  const std::shared_ptr<engine::Texture>& CaptureTexture() const { return capture_; }

  // The current state (per-save parameters, scenario position) as a save of that slot.
  SaveData Capture(SaveSlot slot) const;
  // Remembers the current state as the last save point (the engine calls it when a page that
  // is a save point shows).
  void OnSavePoint();
  bool HasSavePoint() const { return savePoint_.hasSave; }
  void ClearSavePoint() { savePoint_ = SaveData{}; }
  // Writes the slot: with SaveType::SavePoint the last save point (the current state when
  // there is none yet), otherwise the current state. False (logged) when nothing was written.
  bool WriteSave(SaveSlot slot);
  bool WriteSave(int number) { return WriteSave(SaveSlot::Numbered(number)); }
  bool QuickSave() { return WriteSave(SaveSlot::Quick()); }

  // Reads a slot from storage: the save, or an empty record when there is none, or the file is
  // damaged or of an unknown version (logged; the file is left untouched).
  SaveData ReadSave(SaveSlot slot) const;
  std::vector<SaveData> ReadAllSlots() const;
  bool HasSave(SaveSlot slot) const;

  // Restores the save's parameters and resumes the scenario at its position; false (logged)
  // when it holds no save or its label is gone.
  bool Load(const SaveData& save);
  bool QuickLoad();

  // The automatic save as last read or refreshed.
  const SaveData& AutoSave() const { return autoSave_; }
  bool HasAutoSave() const { return autoSave_.hasSave; }
  // Reads the automatic-save slot from storage into AutoSave().
  void ReadAutoSaveFromStorage();
  // Refreshes the automatic-save record from the current state; the file follows at the next
  // Flush (the engine flushes at the end of the frame and on pause and quit).
  void UpdateAutoSave();
  bool HasUnsavedAutoSave() const { return autoSaveDirty_; }
  // Writes the refreshed automatic save when it has not been written yet; true when written.
  // Paced: called every frame, so a write that keeps failing is tried less and less often.
  bool Flush(engine::WritePacing pacing = engine::WritePacing::Now);

  void DeleteSave(SaveSlot slot);

 private:
  std::filesystem::path PathOf(SaveSlot slot) const;
  bool Write(const SaveData& save);
  void KeepRefusedCopy(const std::filesystem::path& path) const;

  AdvEngine& engine_;
  ParameterStore* store_ = nullptr;
  std::filesystem::path directory_;
  engine::IClock* clock_ = nullptr;
  SaveType saveType_ = SaveType::SavePoint;
  int slotCount_ = kDefaultSlotCount;
  std::shared_ptr<engine::Texture> capture_;
  SaveData autoSave_;
  bool autoSaveDirty_ = false;
  SaveData savePoint_;
};

}  // namespace story
