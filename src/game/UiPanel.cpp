/*
 * Puts a loaded template on screen under the system-UI layer, giving callers one null result to
 * test for whatever was missing.
 */
#include "game/UiPanel.h"

#include "engine/Log.h"
#include "story/SystemUi.h"

namespace UiPanel {

engine::SceneObject* Create(engine::Engine& engine, const engine::TemplatePtr& templ, std::string_view tag) {
  if (!templ) return nullptr;  // the resources have said why
  story::SystemUi* ui = story::SystemUi::Find();
  if (!ui) {
    engine::Log::Error(tag, "no system UI layer for " + templ->Path());
    return nullptr;
  }
  engine::Resources* resources = engine::Resources::Of(engine);
  engine::SceneObject* panel = resources ? resources->Instantiate(templ, &ui->UiParent()) : nullptr;
  // Set after parenting, so the scale counts relative to the UI parent.
  if (panel) panel->SetLocalScale({1.0f, 1.0f, 1.0f});
  return panel;
}

}  // namespace UiPanel
