#include "story/SelectionDisplay.h"

#include <string>

#include "story/AdvEngineComponent.h"

namespace story {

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
  std::vector<std::string> texts;
  if (scenario && scenario->Player().IsChoosing()) {
    for (const ChoiceOption& option : scenario->Player().Choices()) texts.push_back(option.text);
  }
  engine::SceneObject& list = _list ? *_list.Get() : Owner();
  if (_list) list.SetActive(!texts.empty());
  if (texts == shown_) return;
  for (auto& button : buttons_)
    if (engine::Button* b = button.Get()) b->Owner().Destroy();
  buttons_.clear();
  shown_ = texts;
  engine::Handle<SelectionDisplay> self(this);
  for (size_t i = 0; i < texts.size(); ++i) {
    engine::SceneObject& item = list.CreateChild("Option" + std::to_string(i));
    item.AddComponent<engine::Text>(texts[i]);
    engine::Button* button = item.AddComponent<engine::Button>();
    button->OnClickAsObservable()
        .Subscribe([self, i](const engine::Unit&) {
          if (SelectionDisplay* display = self.Get()) display->Select(i);
        })
        .AddTo(button);
    buttons_.emplace_back(button);
  }
}

}  // namespace story
