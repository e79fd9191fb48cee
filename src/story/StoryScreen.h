#pragma once
// What the engine's own views ask of the game's story screen: loading a save picked from the
// save list, and replaying a scene picked from the gallery. The game's screen implements it;
// the views find it through their wired field, else among the scene's views.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "story/SaveManager.h"
#include "story/View.h"

namespace story {

class IStoryScreen {
 public:
  virtual ~IStoryScreen() = default;
  virtual void OpenLoadGame(SaveData loadData) = 0;
  virtual void OpenSceneGallery(std::string scenarioLabel) = 0;
};

// A view listing entries to pick (save slots, gallery scenes), as front ends operate it.
class IPickList {
 public:
  virtual ~IPickList() = default;
  virtual size_t EntryCount() const = 0;
  virtual std::string EntryCaption(size_t index) const = 0;
  // False (logged) for no such entry or one that cannot be picked now.
  virtual bool Pick(size_t index) = 0;
};

// The wired view when it is a story screen, else the first story screen among the views.
IStoryScreen* FindStoryScreen(const engine::Handle<View>& wired);

// Buttons made under a list's root, one per caption, reused from one refresh to the next;
// those left over are hidden. A press of item i calls onPick(i) while the owner lives.
class ViewList {
 public:
  void Show(engine::Component& owner, engine::SceneObject* root, const std::vector<std::string>& captions,
            std::function<void(size_t)> onPick);
  size_t Size() const { return shown_; }

 private:
  std::vector<engine::Handle<engine::SceneObject>> items_;
  std::function<void(size_t)> onPick_;
  size_t shown_ = 0;
};

}  // namespace story
