#pragma once
// A message window in the scene: shows the current page (speaker name and the characters
// revealed so far) while it is the current window and the engine's UI is open. Its name is its
// object's name.
#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/UI.h"

namespace story {

class AdvEngineComponent;

class MessageWindow : public engine::Component {
  SN_COMPONENT(MessageWindow)
 public:
  static void DescribeFields(engine::FieldRegistrar<MessageWindow>& r) {
    r.Field("_text", &MessageWindow::_text);
    r.Field("_nameText", &MessageWindow::_nameText);
  }

  // Whether it showed a page in the last late update.
  bool IsShowing() const { return showing_; }

  void OnCreate() override;
  void OnLateUpdate() override;

 private:
  AdvEngineComponent* Scenario();

  engine::Handle<engine::Text> _text;
  engine::Handle<engine::Text> _nameText;
  engine::Handle<AdvEngineComponent> engine_;
  bool showing_ = false;
};

}  // namespace story
