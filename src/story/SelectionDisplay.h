#pragma once
// The choices display: while the scenario offers choices it shows its list object with one
// button per option; a button picks its option. An option that names a template gets its button
// from it (the template's own text and button, or new ones), so a choice can carry more than its
// text. Closing it drops the options and lets the scenario go on after them.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/UI.h"
#include "story/ScenarioPlayer.h"

namespace story {

class AdvEngineComponent;

class SelectionDisplay : public engine::Component {
  SN_COMPONENT(SelectionDisplay)
 public:
  // The options stack down the list object, each this high and this far apart.
  static constexpr float kOptionHeight = 112.0f;
  static constexpr float kOptionSpacing = 20.0f;

  static void DescribeFields(engine::FieldRegistrar<SelectionDisplay>& r) {
    r.Field("_list", &SelectionDisplay::_list);
  }

  bool IsShowing() const { return !shown_.empty(); }
  // The option buttons built for the choices on show, in order.
  std::vector<engine::Button*> OptionButtons() const;
  bool Select(size_t index);
  void Close();

  void OnLateUpdate() override;

 private:
  AdvEngineComponent* Scenario();
  void Rebuild();
  engine::SceneObject& BuildOption(engine::SceneObject& list, const ChoiceOption& option, size_t index);

  engine::Handle<engine::SceneObject> _list;
  engine::Handle<AdvEngineComponent> engine_;
  std::vector<engine::Handle<engine::Button>> buttons_;
  std::vector<ChoiceOption> shown_;  // the options the buttons were built for
};

}  // namespace story
