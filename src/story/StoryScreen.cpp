#include "story/StoryScreen.h"

#include "engine/Layout.h"
#include "engine/SceneObject.h"
#include "engine/UI.h"

namespace story {

IStoryScreen* FindStoryScreen(const engine::Handle<View>& wired) {
  if (auto* screen = dynamic_cast<IStoryScreen*>(wired.Get())) return screen;
  for (View* view : ViewManager::AllViews())
    if (auto* screen = dynamic_cast<IStoryScreen*>(view)) return screen;
  return nullptr;
}

void ViewList::Show(engine::Component& owner, engine::SceneObject* root, const std::vector<std::string>& captions,
                    std::function<void(size_t)> onPick) {
  shown_ = 0;
  if (!root) return;
  // Reused items call the newest handler.
  onPick_ = std::move(onPick);
  for (size_t i = 0; i < captions.size(); ++i) {
    if (i == items_.size() || !items_[i]) {
      engine::SceneObject& item = root->CreateChild("Item" + std::to_string(i));
      item.CreateChild("Caption").AddComponent<engine::Text>();
      engine::Stretch(*item.Find("Caption"));
      auto* button = item.AddComponent<engine::Button>();
      // The list is a member of its owner, whose scope ends this subscription.
      // A pick may refresh the list and replace the handler: the call runs on a copy.
      owner.Own(button->OnClickAsObservable().Subscribe([this, i](const engine::Unit&) {
        if (const auto pick = onPick_) pick(i);
      }));
      if (i == items_.size()) items_.emplace_back(&item);
      else items_[i] = engine::Handle<engine::SceneObject>(&item);
    }
    engine::SceneObject* item = items_[i].Get();
    item->SetActive(true);
    if (auto* text = item->GetComponentInChildren<engine::Text>(engine::Inactive::Include)) text->SetText(captions[i]);
  }
  // One row each from the list's top.
  std::vector<engine::SceneObject*> rows;
  for (size_t i = 0; i < captions.size(); ++i) rows.push_back(items_[i].Get());
  engine::VerticalList(rows, 0.0f, 56.0f, 8.0f);
  for (size_t i = captions.size(); i < items_.size(); ++i)
    if (engine::SceneObject* item = items_[i].Get()) item->SetActive(false);
  shown_ = captions.size();
}

}  // namespace story
