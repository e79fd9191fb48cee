/*
 * Shows the current page in a scene window, first making the window known under its object's name
 * so that it can become the current one.
 */
#include "story/MessageWindow.h"

#include "engine/SceneObject.h"
#include "story/AdvEngineComponent.h"

namespace story {

AdvEngineComponent* MessageWindow::Scenario() {
  if (!engine_) engine_ = AdvEngineComponent::Find();
  return engine_.Get();
}

void MessageWindow::OnCreate() {
  if (AdvEngineComponent* scenario = Scenario()) scenario->MessageWindows().AddWindow(Owner().Name());
}

void MessageWindow::OnLateUpdate() {
  AdvEngineComponent* scenario = Scenario();
  const TextPage* page = scenario ? scenario->CurrentPage() : nullptr;
  // Repeated on each late update, which covers an engine that OnCreate did not find yet; a name
  // already known is ignored.
  if (scenario) scenario->MessageWindows().AddWindow(Owner().Name());
  showing_ = page && scenario->IsUiOpen() && scenario->MessageWindows().IsCurrent(Owner().Name());
  if (engine::Text* text = _text.Get()) text->SetText(showing_ ? page->RevealedText() : std::string());
  if (engine::Text* name = _nameText.Get()) name->SetText(showing_ ? page->speakerName : std::string());
}

}  // namespace story
