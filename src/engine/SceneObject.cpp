/*
 * Keeps the object tree consistent: who owns an object, which scene it is in and whether it is
 * active through all its ancestors. Each object is owned by its parent's child list or by its
 * scene's root list, and moving it hands that ownership over. Activity is cached per object and
 * pushed down the tree on a change, after which the engine is told. Component calls mostly pass to
 * the engine, reached through the owning object.
 */
#include "engine/SceneObject.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

SceneObject::~SceneObject() {
  // Components may look at their children while going; free them first.
  components_.clear();
  children_.clear();
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active || !IsAlive()) return;
  activeSelf_ = active;
  // A root has no parent to hold it back, so it counts as having an active one.
  UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
  engine_->ObjectActivityChanged(*this);
}

// Works from the top down, because each child needs its parent's fresh value. A child switched off
// itself stays inactive when the parent comes back.
void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
  activeInHierarchy_ = parentActive && activeSelf_;
  for (auto& child : children_) child->UpdateActiveInHierarchy(activeInHierarchy_);
}

void SceneObject::SetParent(SceneObject* parent) {
  if (parent == parent_ || !IsAlive()) return;
  // Walks up from the new parent: meeting this object there would close a loop that no root owns.
  for (SceneObject* p = parent; p; p = p->parent_)
    if (p == this) {
      Log::Error("Engine", name_ + " cannot become a child of its own descendant");
      return;
    }
  auto& from = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
  if (it == from.end()) return;
  // Ownership is taken out before the erase; erasing the filled entry would destroy this object in
  // the middle of the call.
  std::unique_ptr<SceneObject> self = std::move(*it);
  from.erase(it);
  // Without a new parent the object becomes a root of the scene it is already in.
  Scene* scene = parent ? parent->scene_ : scene_;
  parent_ = parent;
  if (parent) parent->children_.push_back(std::move(self));
  else scene->roots_.push_back(std::move(self));
  // The new parent may be in another scene, so the whole subtree takes over its scene pointer.
  auto setScene = [&](auto&& rec, SceneObject& o) -> void {
    o.scene_ = scene;
    for (auto& c : o.children_) rec(rec, *c);
  };
  setScene(setScene, *this);
  // The engine hears of a move only when it changed the effective activity, unlike SetActive,
  // which reports each change of the own flag.
  const bool before = activeInHierarchy_;
  UpdateActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
  if (before != activeInHierarchy_) engine_->ObjectActivityChanged(*this);
}

std::vector<SceneObject*> SceneObject::Children() const {
  std::vector<SceneObject*> out;
  for (auto& c : children_)
    if (c->IsAlive()) out.push_back(c.get());
  return out;
}

// For "a/b" the first pass takes "a" and leaves "b", the second takes "b" and leaves nothing.
// Empty parts are skipped, so "a//b" finds the same object. The first live child of a name is
// followed without going back to a later namesake.
SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (name.empty()) continue;
    const SceneObject* next = nullptr;
    for (auto& child : current->children_)
      if (child->IsAlive() && child->name_ == name) {
        next = child.get();
        break;
      }
    if (!next) return nullptr;
    current = next;
  }
  // Still at the start means the path named nothing, which counts as not found.
  return current == this ? nullptr : const_cast<SceneObject*>(current);
}

SceneObject& SceneObject::CreateChild(std::string name) {
  auto child = std::unique_ptr<SceneObject>(new SceneObject());
  child->engine_ = engine_;
  child->scene_ = scene_;
  child->parent_ = this;
  child->name_ = std::move(name);
  // A new object's own flag is on, so its effective activity equals the parent's.
  child->activeInHierarchy_ = activeInHierarchy_;
  children_.push_back(std::move(child));
  return *children_.back();
}

void SceneObject::AttachComponent(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  // The owner must be set before registration, since a component reaches the engine through it.
  raw->owner_ = this;
  components_.push_back(std::move(component));
  engine_->RegisterComponent(raw);
}

void SceneObject::Destroy() { engine_->Destroy(*this); }

std::vector<SceneObject*> Scene::Roots() const {
  std::vector<SceneObject*> out;
  for (auto& r : roots_)
    if (r->IsAlive()) out.push_back(r.get());
  return out;
}

SceneObject& Scene::CreateObject(std::string name) {
  auto object = std::unique_ptr<SceneObject>(new SceneObject());
  object->engine_ = engine_;
  object->scene_ = this;
  object->name_ = std::move(name);
  roots_.push_back(std::move(object));
  return *roots_.back();
}

// The first live root with the name decides the search; the rest of the path is left to its
// children.
SceneObject* Scene::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (auto& r : roots_)
    if (r->IsAlive() && r->Name() == first)
      return slash == std::string_view::npos ? r.get() : r->Find(path.substr(slash + 1));
  return nullptr;
}

// ---------------------------------------------------------------------------------------------

Component::~Component() = default;

void Component::OnUpdate() {}
void Component::OnLateUpdate() {}

Engine& Component::GetEngine() const { return owner_->GetEngine(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // A destroyed component still stores the flag, but the engine is not told.
  if (IsAlive()) GetEngine().RefreshEnabledState(this);
}

bool Component::IsActiveAndEnabled() const {
  return IsAlive() && enabled_ && created_ && owner_->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) { return GetEngine().StartRoutine(this, std::move(routine)); }

void Component::StopRoutine(const RoutineHandle& routine) {
  // Id 0 belongs to a default-made handle, which names no routine.
  if (routine.Id()) GetEngine().StopRoutine(routine.Id());
}

void Component::StopAllRoutines() { GetEngine().StopRoutinesOf(Scope()); }

// Moving the subscription out leaves the source empty, so its destructor no longer ends anything.
void Subscription::AddTo(OwnerScope& owner) && { owner.Add(std::move(*this)); }
void Subscription::AddTo(SceneObject& owner) && { owner.Scope().Add(std::move(*this)); }
void Subscription::AddTo(Component& owner) && { owner.Scope().Add(std::move(*this)); }

}  // namespace engine
