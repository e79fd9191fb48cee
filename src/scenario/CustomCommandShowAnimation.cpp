/*
 * Puts a copy of the named template under the parent given at construction and holds the scenario
 * while it plays. The extra wait steps are matched by exactly one raise per run: at the end of the
 * frame when no copy could be made, otherwise when the animation ends.
 */
#include "scenario/CustomCommandShowAnimation.h"

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "scenario/CommandSupport.h"
#include "engine/Resources.h"
#include "story/Scenario.h"

namespace ADV {

namespace {
constexpr const char* kTag = "CustomCommandShowAnimation";
constexpr double kDestroyDelaySeconds = 0.1;
}  // namespace

CustomCommandShowAnimation::CustomCommandShowAnimation(const story::ScenarioRow& row,
                                                       engine::Handle<engine::SceneObject> animationParent)
    : CommandBase(row), _transform(std::move(animationParent)), _animationPrefabName(row.ReadString("Arg1")) {
  detail::CheckTemplateName(row, "Arg1", "animation");
}

std::vector<std::string> CustomCommandShowAnimation::GetExtraStepIds(const story::CommandBase*) const {
  return detail::WaitCustomSteps();
}

void CustomCommandShowAnimation::DoCommand(story::AdvEngine& engine) {
  engine::Engine* game = detail::GameEngine(kTag);
  engine::Resources* resources = game ? engine::Resources::Of(*game) : nullptr;
  engine::TemplatePtr templ = resources ? resources->Load("Prefabs/" + _animationPrefabName) : nullptr;
  engine::SceneObject* parent = _transform.Get();
  // A loaded template implies that resources is not null, so testing templ guards this call too.
  engine::SceneObject* copy = templ && parent ? resources->Instantiate(templ, parent) : nullptr;
  if (!copy) {
    // Nothing will play, so nothing would release the scenario: let it go on next frame.
    engine::Log::Error(kTag, Row().Where() + ": cannot play animation '" +
                       _animationPrefabName + "'" + (parent ? "" : " (no animation parent)") + "; going on");
    detail::RaiseAtEndOfFrame(engine, RunScope(), kTag);
    return;
  }
  copy->SetLocalScale({1.0f, 1.0f, 1.0f});
  // An empty handle is still passed on below, so a template without an animator releases the
  // scenario as well.
  engine::Handle<engine::Animator> animator(detail::FindAnimator(copy));
  if (!animator) {
    engine::Log::Warning(kTag, Row().Where() + ": animation '" + _animationPrefabName +
                         "' has no animator; it ends at once");
  }
  engine::Handle<engine::SceneObject> created(copy);
  // The callback keeps a handle because the copy may be gone by the time the animation ends; Get()
  // then gives null and nothing is destroyed.
  detail::RaiseWhenAnimationEnds(engine, RunScope(), animator, kTag, [created, game] {
    if (engine::SceneObject* object = created.Get()) game->Destroy(*object, kDestroyDelaySeconds);
  });
}

}  // namespace ADV
