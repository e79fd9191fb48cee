#pragma once
// A scene object: a name, an activity flag, a parent and children, and the components it owns.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Subscription.h"

namespace engine {

class Engine;
class Scene;

enum class Inactive { Exclude, Include };

class SceneObject : public Object {
 public:
  ~SceneObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_ && IsAlive(); }
  void SetActive(bool active);

  SceneObject* Parent() const { return parent_; }
  // Moves this object under another parent (nullptr: a root of its scene).
  void SetParent(SceneObject* parent);
  size_t ChildCount() const { return children_.size(); }
  SceneObject* Child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  // Live children in order.
  std::vector<SceneObject*> Children() const;
  // "a/b/c" descends through children by name; destroyed objects are not found.
  SceneObject* Find(std::string_view path) const;
  SceneObject& CreateChild(std::string name);

  Scene* GetScene() const { return scene_; }
  Engine& GetEngine() const { return *engine_; }

  Vector3 LocalScale() const { return scale_; }
  void SetLocalScale(Vector3 scale) { scale_ = scale; }
  Vector3 LocalPosition() const { return position_; }
  void SetLocalPosition(Vector3 position) { position_ = position; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    EnsureFieldsRegistered<T>();
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    static_cast<Component*>(raw)->frameCalls_ = Component::FrameCallsOf<T>();
    AttachComponent(std::move(component));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (c->IsAlive())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (c->IsAlive())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth first.
  template <class T>
  T* GetComponentInChildren(Inactive inactive = Inactive::Exclude) const {
    if (inactive == Inactive::Exclude && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : children_)
      if (child->IsAlive())
        if (auto* t = child->GetComponentInChildren<T>(inactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(Inactive inactive = Inactive::Exclude) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, inactive);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& AllComponents() const { return components_; }

  // Keeps a subscription until this object is destroyed.
  void Own(Subscription subscription) { Scope().Add(std::move(subscription)); }

  // Destroys this object at once (gone from lookups; memory freed at the end of the frame).
  void Destroy();

 private:
  friend class Engine;
  friend class Scene;

  template <class T>
  void CollectInChildren(std::vector<T*>& out, Inactive inactive) const {
    if (!IsAlive() || (inactive == Inactive::Exclude && !ActiveInHierarchy())) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto& child : children_) child->CollectInChildren<T>(out, inactive);
  }
  void AttachComponent(std::unique_ptr<Component> component);
  void UpdateActiveInHierarchy(bool parentActive);

  Engine* engine_ = nullptr;
  Scene* scene_ = nullptr;
  SceneObject* parent_ = nullptr;
  std::string name_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  Vector3 scale_{1, 1, 1};
  Vector3 position_{0, 0, 0};
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
