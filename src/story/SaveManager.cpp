/*
 * Builds save records from the running scenario, writes them as JSON files and reads them back
 * with every member checked. Capture takes the state; WriteSave stores it at once, while
 * UpdateAutoSave only marks the record in memory as dirty and leaves the file to Flush. ReadSave
 * gives back a record that Load applies to the player and then to the parameter store. SetStorage
 * has to come first, because without a store and a directory nothing is written.
 */
#include "story/SaveManager.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include <fmt/format.h>

#include "engine/Clock.h"
#include "engine/DurableWrite.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "story/AdvEngine.h"
#include "story/ParameterStore.h"

namespace story {
namespace {

constexpr engine::Logger kLog{"Save"};
// Parse compares against this text, so changing it makes existing saves unreadable.
constexpr std::string_view kFormatName = "starnotes-save";

std::string SlotText(const SaveSlot& slot) {
  switch (slot.kind) {
    case SaveSlotKind::Auto: return "auto";
    case SaveSlotKind::Quick: return "quick";
    case SaveSlotKind::Numbered: break;
  }
  return std::to_string(slot.number);
}

// Padded to 16 hex digits, the length ReadHash insists on: 255 becomes "00000000000000ff".
std::string HashText(uint64_t hash) { return fmt::format("{:016x}", hash); }

std::optional<uint64_t> ReadHash(const nlohmann::json& j, const char* key) {
  const auto found = engine::json::Text(j, key);
  if (!found) return std::nullopt;
  const std::string& text = *found;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The whole text must be consumed and be exactly 16 digits long, so a cut-off hash or one with
  // trailing characters counts as missing rather than as another value.
  if (error != std::errc() || end != text.data() + text.size() || text.size() != 16) return std::nullopt;
  return value;
}

nlohmann::json PositionJson(const Position& position) {
  nlohmann::json j = {{"label", position.label}, {"offset", position.offset}};
  // Left out entirely when the position has none, which ReadFingerprint accepts without a warning.
  if (const auto& f = position.fingerprint)
    j["fingerprint"] = {{"row", HashText(f->row)}, {"before", HashText(f->before)}, {"after", HashText(f->after)}};
  return j;
}

// Saves written before rows carried fingerprints have none; a damaged one counts as none.
std::optional<RowFingerprint> ReadFingerprint(const nlohmann::json& position) {
  const auto it = position.find("fingerprint");
  if (it == position.end()) return std::nullopt;
  if (it->is_object()) {
    const auto row = ReadHash(*it, "row");
    const auto before = ReadHash(*it, "before");
    const auto after = ReadHash(*it, "after");
    // All three hashes or none: a partly read fingerprint is dropped, and the save still loads.
    if (row && before && after) return RowFingerprint{*row, *before, *after};
  }
  kLog.Warning("the row fingerprint of a save is not readable; the save resumes by its offset");
  return std::nullopt;
}

nlohmann::json ToJson(const SaveData& save) {
  nlohmann::json j;
  j["format"] = kFormatName;
  j["version"] = SaveManager::kFormatVersion;
  // Parse does not read this back; the slot a record belongs to is the one ReadSave was asked for.
  j["slot"] = SlotText(save.slot);
  j["position"] = PositionJson(save.position);
  j["parameters"] = save.parameters;
  j["savedAt"] = save.savedAt;
  j["pageText"] = save.pageText;
  j["thumbnail"] = save.thumbnailFile;
  return j;
}

// Why the text is not a save this game can load (the file is named by the caller), or nothing
// when it is one. Every member is read by type: a file of this name may hold anything.
std::optional<engine::Diagnostic> Problem(std::string message, engine::TextPosition at = {0, 0}) {
  return engine::Diagnostic{{}, at.line, at.column, engine::Severity::Error, std::move(message)};
}

// Returns nothing on success, otherwise the reason for refusal. The checks that can refuse come
// before the first write to out. The slot, problem and thumbnail members are left to the caller.
std::optional<engine::Diagnostic> Parse(std::string_view bytes, SaveData& out) {
  namespace json = engine::json;
  engine::TextPosition stoppedAt;
  const auto j = json::Parse(bytes, stoppedAt);
  if (!j) return Problem("it is not readable JSON", stoppedAt);
  if (!j->is_object() || json::Text(*j, "format") != kFormatName) return Problem("it does not hold a save");
  const auto version = json::Integer(*j, "version");
  if (!version) return Problem("it does not hold a save");
  if (*version != SaveManager::kFormatVersion) {
    return Problem(fmt::format("its format version {} is not known (this game writes version {})", *version,
                               SaveManager::kFormatVersion));
  }
  const auto* position = json::Object(*j, "position");
  const auto* parameters = json::Object(*j, "parameters");
  if (!position || !parameters) return Problem("its position or parameters are missing");
  const auto label = json::Text(*position, "label");
  // The upper bound makes the cast to int below lossless.
  const auto offset = json::Integer(*position, "offset", 0, INT32_MAX);
  if (!label || !offset) return Problem("its position is not readable");
  // These may be absent and then become empty texts, but one of another type refuses the whole
  // save.
  for (const char* key : {"savedAt", "pageText", "thumbnail"}) {
    const auto* member = json::Member(*j, key);
    if (member && !member->is_string()) return Problem(fmt::format("its {} is not a text", key));
  }
  out.position = Position{*label, static_cast<int>(*offset), ReadFingerprint(*position)};
  out.parameters = *parameters;
  out.savedAt = json::Text(*j, "savedAt").value_or("");
  out.pageText = json::Text(*j, "pageText").value_or("");
  out.thumbnailFile = json::Text(*j, "thumbnail").value_or("");
  out.hasSave = true;
  return std::nullopt;
}

// A thumbnail name must stay a plain file beside the saves.
bool IsPlainFileName(const std::string& name) {
  // The name comes out of the save file and is joined to the save directory for loading and
  // deleting, so a separator or ".." could lead to a file elsewhere.
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name != "." && name != "..";
}

}  // namespace

std::string SaveSlot::FileName() const { return "save_" + SlotText(*this) + ".json"; }

SaveManager::SaveManager(AdvEngine& engine) : engine_(engine) {}

SaveManager::~SaveManager() = default;

// Keeps the bare pointers, so the store and the clock must outlive their use here.
void SaveManager::SetStorage(ParameterStore* store, std::filesystem::path dataDirectory, engine::IClock* clock) {
  store_ = store;
  directory_ = std::move(dataDirectory);
  clock_ = clock;
}

std::filesystem::path SaveManager::PathOf(SaveSlot slot) const { return directory_ / slot.FileName(); }

SaveData SaveManager::Capture(SaveSlot slot) const {
  SaveData save;
  save.slot = slot;
  // Without a store the record stays empty. With one, hasSave is set whether or not a scenario
  // plays, which is why the callers here check IsPlaying first.
  if (!store_) return save;
  const ScenarioPlayer& player = engine_.Player();
  save.hasSave = true;
  save.position = player.CurrentPosition();
  save.parameters = store_->SnapshotSaveScope();
  if (clock_) save.savedAt = clock_->Now().ToText();
  if (const TextPage* page = player.CurrentPage()) save.pageText = page->text;
  return save;
}

void SaveManager::OnSavePoint() {
  // The default slot is a placeholder; WriteSave puts the real one in when it uses the save point.
  if (store_ && engine_.Player().IsPlaying()) savePoint_ = Capture(SaveSlot{});
}

bool SaveManager::WriteSave(SaveSlot slot) {
  if (!HasStorage()) {
    kLog.Error(fmt::format("no storage for saves; {} not written", slot.FileName()));
    return false;
  }
  if (!engine_.Player().IsPlaying()) {
    kLog.Warning(fmt::format("no scenario is playing; {} not written", slot.FileName()));
    return false;
  }
  if (slot.kind == SaveSlotKind::Numbered && (slot.number < 1 || slot.number > slotCount_)) {
    kLog.Error(fmt::format("there is no save slot {} (slots 1 to {})", slot.number, slotCount_));
    return false;
  }
  SaveData save = Capture(slot);
  // The automatic save skips this and takes the current state. For the others the position,
  // parameters and page come from the save point, while the slot and the time are those of this
  // call.
  if (saveType_ == SaveType::SavePoint && savePoint_.hasSave && slot.kind != SaveSlotKind::Auto) {
    const std::string savedAt = save.savedAt;
    save = savePoint_;
    save.slot = slot;
    save.savedAt = savedAt;
  }
  // The picture is written before the record that names it. If that fails, the save goes ahead
  // without a thumbnail.
  if (capture_ && slot.kind != SaveSlotKind::Auto) {
    // Cuts the five characters of ".json", so "save_3.json" gives "save_3.png".
    const std::string name = slot.FileName().substr(0, slot.FileName().size() - 5) + ".png";
    if (engine::WritePng(*capture_, directory_ / name)) {
      save.thumbnailFile = name;
      save.thumbnail = capture_;
    }
  }
  if (!Write(save)) return false;
  // Memory and file now agree, so the next Flush has nothing to write.
  if (slot.kind == SaveSlotKind::Auto) {
    autoSave_ = save;
    autoSaveDirty_ = false;
  }
  return true;
}

// Called before a slot is overwritten. A file that Parse refuses is copied aside first, so that
// its content is not lost to the new save.
void SaveManager::KeepRefusedCopy(const std::filesystem::path& path) const {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  const auto bytes = engine::ReadWholeFile(path);
  SaveData probe;
  if (bytes && !Parse(*bytes, probe)) return;  // a good save: the player chose to overwrite it
  if (!bytes) return;
  std::filesystem::path copy = path;
  // Appends to the full name instead of replacing the extension: "save_3.json" becomes
  // "save_3.json.refused".
  copy += ".refused";
  if (engine::WriteFileDurably(copy, *bytes)) {
    kLog.Warning(fmt::format("kept the unloadable {} as {}", path.filename().string(),
                             copy.filename().string()));
  }
}

bool SaveManager::Write(const SaveData& save) {
  // A save point is reached from a frame; nothing a save holds may stop the game there.
  try {
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    const std::filesystem::path path = PathOf(save.slot);
    KeepRefusedCopy(path);
    if (!engine::WriteFileDurably(path, engine::json::Dump(ToJson(save), 1, save.slot.FileName()))) return false;
  } catch (const std::exception& e) {
    kLog.Error(fmt::format("{} not written: {}", save.slot.FileName(), e.what()));
    return false;
  }
  kLog.Info(fmt::format("wrote {} at '*{}' + {}", save.slot.FileName(), save.position.label, save.position.offset));
  return true;
}

SaveData SaveManager::ReadSave(SaveSlot slot) const {
  SaveData save;
  save.slot = slot;
  if (directory_.empty()) {
    kLog.Error(fmt::format("no storage for saves; {} not read", slot.FileName()));
    return save;
  }
  const std::filesystem::path path = PathOf(slot);
  std::error_code ec;
  // No file is an ordinary empty slot: hasSave is false and, unlike after a failed read, problem
  // stays unset.
  if (!std::filesystem::exists(path, ec)) return save;
  const auto bytes = engine::ReadWholeFile(path);
  if (!bytes) {
    kLog.Error(fmt::format("cannot read {}; not loaded", slot.FileName()));
    save.problem = engine::Diagnostic::Error(slot.FileName(), 0, "the file cannot be read");
    return save;
  }
  if (auto problem = Parse(*bytes, save)) {
    kLog.Error(fmt::format("refused {}: {}; the file is left as it is", slot.FileName(), problem->message));
    // Starts again from an empty record, so a refused slot carries nothing but its slot and the
    // problem.
    save = SaveData{};
    save.slot = slot;
    // Parse sees only bytes, so the file name is filled in here.
    problem->file = slot.FileName();
    save.problem = std::move(problem);
    return save;
  }
  if (!save.thumbnailFile.empty()) {
    if (IsPlainFileName(save.thumbnailFile)) {
      save.thumbnail = engine::LoadImageFile(directory_ / save.thumbnailFile);
    } else {
      // The save itself stays loadable and merely loses its picture. Clearing the name also keeps
      // DeleteSave from using it.
      save.thumbnailFile.clear();
    }
  }
  return save;
}

std::vector<SaveData> SaveManager::ReadAllSlots() const {
  std::vector<SaveData> out;
  // Empty and refused slots get a record too, so index 0 holds slot 1 and the size equals
  // slotCount_.
  for (int i = 1; i <= slotCount_; ++i) out.push_back(ReadSave(SaveSlot::Numbered(i)));
  return out;
}

bool SaveManager::HasSave(SaveSlot slot) const {
  // While dirty, the record in memory is newer than the file and answers for it.
  if (slot.kind == SaveSlotKind::Auto && autoSaveDirty_) return autoSave_.hasSave;
  return ReadSave(slot).hasSave;
}

bool SaveManager::Load(const SaveData& save) {
  if (!save.hasSave) {
    kLog.Error(fmt::format("{} holds no save to load", save.slot.FileName()));
    return false;
  }
  if (!store_) {
    kLog.Error(fmt::format("no parameter store to load {} into", save.slot.FileName()));
    return false;
  }
  // Resume first: when the label is gone nothing may change.
  if (!engine_.Player().ResumeAt(save.position)) return false;
  store_->RestoreSaveScope(save.parameters);
  // A save point from before the load would otherwise be what the next WriteSave stores under
  // SaveType::SavePoint.
  savePoint_ = SaveData{};
  kLog.Info(fmt::format("loaded {} at '*{}' + {}", save.slot.FileName(), save.position.label,
                        save.position.offset));
  return true;
}

bool SaveManager::QuickLoad() {
  const SaveData save = ReadSave(SaveSlot::Quick());
  if (!save.hasSave) {
    kLog.Warning("no quick save to load");
    return false;
  }
  return Load(save);
}

void SaveManager::ReadAutoSaveFromStorage() {
  autoSave_ = ReadSave(SaveSlot::Auto());
  autoSaveDirty_ = false;
}

void SaveManager::UpdateAutoSave() {
  if (!store_) {
    kLog.Error("no parameter store; the automatic save is not refreshed");
    return;
  }
  if (!engine_.Player().IsPlaying()) {
    kLog.Warning("no scenario is playing; the automatic save is not refreshed");
    return;
  }
  // Changes memory only. Several refreshes between two flushes end in one write, holding the
  // latest state.
  autoSave_ = Capture(SaveSlot::Auto());
  autoSaveDirty_ = true;
}

// False covers nothing to write, a write not yet due and a failed write alike. In the last two
// cases the dirty flag stays set, so the record is kept for a later call.
bool SaveManager::Flush(engine::WritePacing pacing) {
  if (!autoSaveDirty_ || !HasStorage()) return false;
  if (!engine::DurableWriteIsDue(PathOf(autoSave_.slot), pacing)) return false;
  if (!Write(autoSave_)) return false;  // tried again at the next flush
  autoSaveDirty_ = false;
  return true;
}

void SaveManager::DeleteSave(SaveSlot slot) {
  if (directory_.empty()) return;
  // Read before removal, because the thumbnail's name is known only from the file.
  const SaveData save = ReadSave(slot);
  std::error_code ec;
  std::filesystem::remove(PathOf(slot), ec);
  if (!save.thumbnailFile.empty()) std::filesystem::remove(directory_ / save.thumbnailFile, ec);
  // Clearing the flag matters as much as clearing the record: a dirty automatic save would be
  // written back by the next Flush.
  if (slot.kind == SaveSlotKind::Auto) {
    autoSave_ = SaveData{};
    autoSave_.slot = slot;
    autoSaveDirty_ = false;
  }
}

}  // namespace story
