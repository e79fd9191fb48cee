/*
 * Shows the save slots as a captioned list and turns a pick into a save or a load, depending on
 * the mode set when the view is opened. Refresh reads the slots into entries_ and hands their
 * captions to the list; Pick then uses the index to find the record again, so list order and
 * entries_ must stay the same. Saving goes to the engine's save manager, while loading is passed
 * to the story screen.
 */
#include "story/SaveLoadView.h"

#include <fmt/format.h>

#include "engine/Log.h"
#include "story/AdvEngineComponent.h"

namespace story {
namespace {
constexpr engine::Logger kLog{"SaveLoadView"};
}  // namespace

void SaveLoadView::DescribeFields(engine::FieldRegistrar<SaveLoadView>& r) {
  r.Field("_textTitle", &SaveLoadView::_textTitle)
      .Field("_listRoot", &SaveLoadView::_listRoot)
      .Field("_btnBack", &SaveLoadView::_btnBack)
      .Field("mainGame", &SaveLoadView::mainGame);
}

AdvEngineComponent* SaveLoadView::ScenarioEngine() {
  // Looked up when the handle is empty and kept afterwards, so the result can still be null and
  // callers check it.
  if (!engine_) engine_ = engine::Handle<AdvEngineComponent>(AdvEngineComponent::Find());
  return engine_.Get();
}

void SaveLoadView::OnStart() { engine::OnClicks(*this, _btnBack, [this] { Back(); }); }

void SaveLoadView::OpenSave(View* previous) {
  // Set before opening, because OnOpen picks the title and Refresh picks the slots by it.
  mode_ = SaveLoadMode::Save;
  OpenWithPrevious(previous);
}

void SaveLoadView::OpenLoad(View* previous) {
  mode_ = SaveLoadMode::Load;
  OpenWithPrevious(previous);
}

void SaveLoadView::OnOpen() {
  if (engine::Text* title = _textTitle.Get()) title->SetText(mode_ == SaveLoadMode::Save ? "存档" : "读档");
  Refresh();
}

namespace {
std::string SlotName(const SaveSlot& slot) {
  switch (slot.kind) {
    case SaveSlotKind::Auto: return "自动存档";
    case SaveSlotKind::Quick: return "快速存档";
    case SaveSlotKind::Numbered: break;
  }
  return fmt::format("No.{}", slot.number);
}
}  // namespace

std::string SaveLoadView::Caption(const SaveData& slot) {
  const std::string name = SlotName(slot.slot);
  if (slot.problem) return name + "  （无法读取）";
  if (!slot.hasSave) return name + "  （空）";
  // The prefix is counted in characters, the comparison below in bytes; it is shorter exactly when
  // something was cut off, and then the ellipsis is added.
  std::string text(engine::Utf8Prefix(slot.pageText, kPageTextShown));
  if (text.size() < slot.pageText.size()) text += "…";
  // Keeps the caption on one line. Going byte by byte is fine in UTF-8, where no part of a
  // multi-byte character equals a newline or tab.
  for (char& c : text)
    if (c == '\n' || c == '\t') c = ' ';
  return fmt::format("{}  {}  {}", name, slot.savedAt, text);
}

void SaveLoadView::Refresh() {
  entries_.clear();
  if (AdvEngineComponent* adv = ScenarioEngine()) {
    SaveManager& saves = adv->Saves();
    // An automatic save not yet flushed is newer than its file, so the one in memory is shown. It
    // takes index 0 in load mode, which moves numbered slot 1 to index 1.
    if (mode_ == SaveLoadMode::Load)
      entries_.push_back(saves.HasUnsavedAutoSave() ? saves.AutoSave() : saves.ReadSave(SaveSlot::Auto()));
    for (SaveData& slot : saves.ReadAllSlots()) entries_.push_back(std::move(slot));
  } else {
    kLog.Error("no scenario engine; no slots to show");
  }
  std::vector<std::string> captions;
  for (const SaveData& slot : entries_) captions.push_back(Caption(slot));
  list_.Show(*this, _listRoot.Get(), captions, [this](size_t index) { Pick(index); });
}

bool SaveLoadView::Pick(size_t index) {
  if (index >= entries_.size()) {
    kLog.Error(fmt::format("there is no slot {} in the list ({} shown)", index + 1, entries_.size()));
    return false;
  }
  // A copy, since Refresh clears entries_ and a reference into it would dangle.
  const SaveData slot = entries_[index];
  AdvEngineComponent* adv = ScenarioEngine();
  if (!adv) {
    kLog.Error("no scenario engine; nothing saved or loaded");
    return false;
  }
  if (mode_ == SaveLoadMode::Save) {
    const bool saved = adv->Saves().WriteSave(slot.slot);
    // Runs after a refused save too, so the list shows what storage really holds.
    Refresh();
    return saved;
  }
  if (!slot.hasSave) {
    kLog.Warning(fmt::format("{} is {}; nothing to load", SlotName(slot.slot),
                             slot.problem ? "not readable" : "empty"));
    return false;
  }
  // Found before Close, so that a missing screen leaves the view open.
  IStoryScreen* screen = FindStoryScreen(mainGame);
  if (!screen) {
    kLog.Error("no story screen to load the save in");
    return false;
  }
  Close();
  screen->OpenLoadGame(slot);
  return true;
}

std::vector<std::string> SaveLoadView::Listing() const {
  std::vector<std::string> lines;
  lines.push_back(mode_ == SaveLoadMode::Save ? "save into a slot:" : "load a slot:");
  for (size_t i = 0; i < entries_.size(); ++i) lines.push_back(fmt::format("{}) {}", i + 1, Caption(entries_[i])));
  return lines;
}

}  // namespace story
