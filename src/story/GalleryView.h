#pragma once
// The engine's scene gallery: the scenes the player has reached, by their labels, in scenario
// order; a pick replays the scene through the story screen, which comes back here when the
// scene ends. Back returns to the view it was opened from (the title).
#include <string>
#include <vector>

#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/UI.h"
#include "story/StoryScreen.h"
#include "story/View.h"

namespace story {

class AdvEngineComponent;

class GalleryView : public View, public IPickList {
  SN_COMPONENT(GalleryView)
 public:
  static void DescribeFields(engine::FieldRegistrar<GalleryView>& r);

  const std::vector<std::string>& Entries() const { return entries_; }
  // Replays the scene; false (logged) when there is no such entry or no story screen.
  bool Pick(size_t index) override;
  size_t EntryCount() const override { return entries_.size(); }
  std::string EntryCaption(size_t index) const override {
    return index < entries_.size() ? entries_[index] : std::string();
  }
  void Refresh();

  std::vector<std::string> Listing() const override;
  void OnStart() override;

 protected:
  void OnOpen() override { Refresh(); }

 private:
  engine::Handle<engine::Text> _textTitle;
  engine::Handle<engine::Text> _textEmpty;
  engine::Handle<engine::SceneObject> _listRoot;
  engine::Handle<engine::Button> _btnBack;
  engine::Handle<View> mainGame;
  std::vector<std::string> entries_;
  ViewList list_;
};

}  // namespace story
