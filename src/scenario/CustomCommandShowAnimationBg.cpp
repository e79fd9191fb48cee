/*
 * Clears the background parent, then puts a copy of the named template there without holding the
 * scenario. The parent comes from construction; if it is gone, the row only logs a warning.
 */
#include "scenario/CustomCommandShowAnimationBg.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "scenario/CommandSupport.h"
#include "story/Scenario.h"

namespace ADV {

namespace {
constexpr const char* kTag = "CustomCommandShowAnimationBg";
}

CustomCommandShowAnimationBg::CustomCommandShowAnimationBg(const story::ScenarioRow& row,
                                                           engine::Handle<engine::SceneObject> backgroundParent)
    : CommandBase(row), _transform(std::move(backgroundParent)), _animationBgPrefabName(row.ReadString("Arg1")) {
  detail::CheckTemplateName(row, "Arg1", "background animation");
}

void CustomCommandShowAnimationBg::DoCommand(story::AdvEngine&) {
  engine::SceneObject* parent = _transform.Get();
  if (!parent) {
    engine::Log::Warning(kTag, Row().Where() + ": no background parent in the scene");
    return;
  }
  // Clearing comes before the template is loaded, so the old background goes even when the new one
  // cannot be made.
  for (engine::SceneObject* child : parent->Children()) child->Destroy();

  engine::Engine* game = detail::GameEngine(kTag);
  engine::Resources* resources = game ? engine::Resources::Of(*game) : nullptr;
  if (!resources) return;
  engine::TemplatePtr templ = resources->Load("Prefabs/" + _animationBgPrefabName);
  if (!templ) return;  // the background stays empty; Load named the path
  engine::SceneObject* copy = resources->Instantiate(templ, parent);
  if (!copy) return;
  copy->SetLocalScale({1.0f, 1.0f, 1.0f});
  // The off command searches the parent by the name in its own Arg1, so a clone suffix left on the
  // copy would keep it from being found.
  copy->SetName(detail::WithoutCloneSuffix(copy->Name()));
}

}  // namespace ADV
