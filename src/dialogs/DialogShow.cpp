/*
 * Does the part of showing a dialog that does not depend on its class: loading the template,
 * copying it under the parent and locking the buttons on a click. A failed copy or one that is no
 * dialog clears the cache, so the next show loads the template again.
 */
#include "dialogs/DialogShow.h"

#include <optional>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace dialogs::detail {
namespace {

// Holds a load in progress. Only the parent owns it, so a load that never completes (its engine
// went first) leaves no cycle behind: the completion callback looks it up weakly.
struct LoadSlot {
  std::optional<engine::AsyncOperation<engine::TemplatePtr>> operation;
};

}  // namespace

engine::SceneObject* InstantiateCopy(TemplateCache& cache, const engine::TemplatePtr& templ,
                                     engine::SceneObject& parent) {
  engine::Resources* resources = engine::Resources::Of(parent.GetEngine());
  if (!resources) return nullptr;
  engine::SceneObject* copy = resources->Instantiate(templ, &parent);
  if (!copy) {
    // Instantiate has said why; a template that does not build is not kept.
    if (parent.IsAlive()) cache.Clear();
    return nullptr;
  }
  copy->SetLocalScale({1.0f, 1.0f, 1.0f});
  return copy;
}

void RefuseNotADialog(TemplateCache& cache, std::string_view path, engine::SceneObject& copy) {
  engine::Log::Error("Dialog", std::string(path) + " is not a dialog template");
  cache.Clear();
  copy.Destroy();
}

engine::Observable<engine::Unit> LockingClicks(DialogButton* clicked, const engine::Handle<DialogButton>& yes,
                                               const engine::Handle<DialogButton>& no) {
  engine::Button* control = clicked ? clicked->Button() : nullptr;
  if (!control) return engine::Empty<engine::Unit>();
  // The handles are captured by value because the stream outlives this call. DoOnNext acts before
  // the click is passed on, so subscribers find both buttons already locked.
  return control->OnClickAsObservable().DoOnNext([yes, no](const engine::Unit&) {
    for (const auto* b : {&yes, &no})
      if (*b && (*b)->Button()) (*b)->Button()->SetInteractable(false);
  });
}

void LoadTemplate(TemplateCache& cache, const std::string& path, engine::SceneObject& parent,
                  std::function<void(engine::SceneObject*)> then) {
  engine::Resources* resources = engine::Resources::Of(parent.GetEngine());
  if (!resources || !resources->HasTemplate(path)) {
    engine::Log::Error("Dialog", "cannot load the dialog template " + path);
    then(nullptr);
    return;
  }
  auto slot = std::make_shared<LoadSlot>();
  slot->operation = resources->LoadAsync(path);
  std::weak_ptr<LoadSlot> weakSlot = slot;
  engine::Handle<engine::SceneObject> parentHandle(&parent);
  // The subscription does nothing when it ends; it is there to hold the slot. After this function
  // returns it has the only strong reference, so the slot goes with the parent.
  parent.Own(engine::Subscription([slot] {}));
  // The cache is captured by reference and must outlive the load, as a static one does.
  slot->operation->OnDone([&cache, path, weakSlot, parentHandle, then] {
    auto slot = weakSlot.lock();
    engine::SceneObject* target = parentHandle.Get();
    if (!slot || !target) {
      engine::Log::Warning("Dialog", "the parent of " + path + " has gone before the template loaded");
      then(nullptr);
      return;
    }
    engine::TemplatePtr templ = slot->operation->Result();
    slot->operation.reset();
    if (!templ) {
      then(nullptr);
      return;
    }
    // Must come before then, which shows again and would start another load if it found the cache
    // empty. The cache is weak, but templ keeps the template alive during that call.
    cache.Store(templ);
    then(target);
  });
}

}  // namespace dialogs::detail
