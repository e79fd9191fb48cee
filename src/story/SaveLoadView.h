#pragma once
// The engine's save/load view: in save mode the numbered slots, a pick saves into the slot; in
// load mode the automatic save and the numbered slots, a pick of a filled slot loads it through
// the story screen. Each slot shows the time it was saved and the text of its page, or says it
// is empty.
#include <string>
#include <vector>

#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/UI.h"
#include "story/SaveManager.h"
#include "story/StoryScreen.h"
#include "story/View.h"

namespace story {

class AdvEngineComponent;

enum class SaveLoadMode { Save, Load };

class SaveLoadView : public View, public IPickList {
  SN_COMPONENT(SaveLoadView)
 public:
  static constexpr size_t kPageTextShown = 24;  // characters of a page in a slot's caption

  static void DescribeFields(engine::FieldRegistrar<SaveLoadView>& r);

  void OpenSave(View* previous);
  void OpenLoad(View* previous);
  SaveLoadMode Mode() const { return mode_; }

  // The slots as last read: in load mode the automatic save first.
  const std::vector<SaveData>& Entries() const { return entries_; }
  // "No.3  2026/12/23 10:00:00  早上好…", "自动存档  …", "No.4  （空）".
  static std::string Caption(const SaveData& slot);
  // Saves into the slot, or loads it; false (logged) for no such entry, an empty or damaged slot
  // to load, or a save that was refused.
  bool Pick(size_t index) override;
  size_t EntryCount() const override { return entries_.size(); }
  std::string EntryCaption(size_t index) const override {
    return index < entries_.size() ? Caption(entries_[index]) : std::string();
  }
  // Reads the slots again and shows them.
  void Refresh();

  std::vector<std::string> Listing() const override;
  void OnStart() override;

 protected:
  void OnOpen() override;

 private:
  AdvEngineComponent* ScenarioEngine();

  engine::Handle<engine::Text> _textTitle;
  engine::Handle<engine::SceneObject> _listRoot;
  engine::Handle<engine::Button> _btnBack;
  engine::Handle<View> mainGame;  // the story screen a loaded save plays in
  engine::Handle<AdvEngineComponent> engine_;
  SaveLoadMode mode_ = SaveLoadMode::Load;
  std::vector<SaveData> entries_;
  ViewList list_;
};

}  // namespace story
