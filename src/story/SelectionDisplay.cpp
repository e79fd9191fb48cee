/*
 * Polls the scenario player and keeps one button per offered choice in step with it. OnLateUpdate
 * calls Rebuild, which compares the player's current options with those last built and replaces
 * the buttons only when they differ. A click travels back through Select to the player and leaves
 * the buttons alone; the next Rebuild sees the result and clears them.
 */
#include "story/SelectionDisplay.h"

#include <string>

#include "engine/Layout.h"
#include "engine/Resources.h"
#include "story/AdvEngineComponent.h"

namespace story {

// The engine component is looked up on first use and again whenever the handle has gone empty. The
// result can still be null, so callers check it.
AdvEngineComponent* SelectionDisplay::Scenario() {
  if (!engine_) engine_ = AdvEngineComponent::Find();
  return engine_.Get();
}

std::vector<engine::Button*> SelectionDisplay::OptionButtons() const {
  std::vector<engine::Button*> out;
  for (const auto& button : buttons_)
    if (engine::Button* b = button.Get()) out.push_back(b);
  return out;
}

bool SelectionDisplay::Select(size_t index) {
  AdvEngineComponent* scenario = Scenario();
  return scenario && scenario->Player().Select(index);
}

void SelectionDisplay::Close() {
  if (AdvEngineComponent* scenario = Scenario()) scenario->Engine().CloseSelections();
  Rebuild();
}

void SelectionDisplay::OnLateUpdate() { Rebuild(); }

void SelectionDisplay::Rebuild() {
  AdvEngineComponent* scenario = Scenario();
  std::vector<ChoiceOption> options;
  if (scenario && scenario->Player().IsChoosing()) options = scenario->Player().Choices();
  engine::SceneObject& list = _list ? *_list.Get() : Owner();
  // Set before the early return, so it is refreshed on each pass. Without _list the buttons hang
  // under the owner, which carries this component and is not hidden.
  if (_list) list.SetActive(!options.empty());
  // Unchanged options keep their buttons and click subscriptions from frame to frame.
  if (options == shown_) return;
  for (auto& button : buttons_)
    if (engine::Button* b = button.Get()) b->Owner().Destroy();
  buttons_.clear();
  shown_ = options;
  // The click handler holds a handle, not a bare this, and does nothing once the display is gone.
  engine::Handle<SelectionDisplay> self(this);
  std::vector<engine::SceneObject*> items;
  for (size_t i = 0; i < options.size(); ++i) {
    engine::SceneObject& item = BuildOption(list, options[i], i);
    items.push_back(&item);
    engine::Button* button = item.GetComponent<engine::Button>();
    if (!button) button = item.AddComponent<engine::Button>();
    button->OnClickAsObservable()
        .Subscribe([self, i](const engine::Unit&) {
          if (SelectionDisplay* display = self.Get()) display->Select(i);
        })
        .AddTo(button);
    buttons_.emplace_back(button);
  }
  // One under the other, so that each takes only its own taps.
  engine::VerticalList(items, 0.0f, kOptionHeight, kOptionSpacing);
}

engine::SceneObject& SelectionDisplay::BuildOption(engine::SceneObject& list, const ChoiceOption& option,
                                                   size_t index) {
  const std::string name = "Option" + std::to_string(index);
  engine::SceneObject* item = nullptr;
  if (!option.item.empty()) {
    // An unknown template is logged by the resources; the option still gets a plain button.
    if (engine::Resources* resources = engine::Resources::Of(GetEngine()))
      item = resources->Instantiate(resources->Load(option.item), &list);
    if (item) item->SetName(name);
  }
  if (!item) item = &list.CreateChild(name);
  engine::Text* text = item->GetComponent<engine::Text>();
  if (!text) text = item->AddComponent<engine::Text>();
  text->SetText(option.text);
  return *item;
}

}  // namespace story
