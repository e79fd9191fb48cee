#pragma once
// The fields scene data wires, registered per component type by name, so that templates can
// wire them, the runner can address them ("Dialog._btnYes") and tools can inspect them.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {

struct FieldAccess {
  bool isList = false;
  std::function<Object*(Component&, size_t)> get;
  std::function<bool(Component&, Object*, size_t)> set;  // false when the target has the wrong type
  std::function<size_t(Component&)> size;
};

class FieldRegistry {
 public:
  static FieldRegistry& Instance();
  void Add(std::string_view typeName, std::string name, FieldAccess access);
  const FieldAccess* Find(std::string_view typeName, std::string_view field) const;
  std::vector<std::string> FieldNames(std::string_view typeName) const;

 private:
  std::map<std::string, std::map<std::string, FieldAccess, std::less<>>, std::less<>> types_;
};

class SceneObject;

namespace detail {
SceneObject* AsSceneObject(Object* target);
// Live components of an object, to pick the one a component field takes.
std::vector<Component*> ComponentsOf(SceneObject* object);

template <class U>
U* CastTarget(Object* target) {
  if constexpr (std::is_same_v<U, SceneObject>) {
    if (auto* o = AsSceneObject(target)) return o;
    if (auto* c = dynamic_cast<Component*>(target)) return &c->Owner();
    return nullptr;
  } else {
    if (auto* u = dynamic_cast<U*>(target)) return u;
    // A component field wired with an object takes that object's component.
    if (auto* o = AsSceneObject(target))
      for (Component* c : ComponentsOf(o))
        if (auto* u = dynamic_cast<U*>(c)) return u;
    return nullptr;
  }
}
}  // namespace detail

template <class T>
class FieldRegistrar {
 public:
  template <class U>
  FieldRegistrar& Field(std::string name, Handle<U> T::*member) {
    FieldAccess a;
    a.get = [member](Component& c, size_t) -> Object* { return (static_cast<T&>(c).*member).Get(); };
    a.set = [member](Component& c, Object* target, size_t) {
      U* u = target ? detail::CastTarget<U>(target) : nullptr;
      if (target && !u) return false;
      static_cast<T&>(c).*member = Handle<U>(u);
      return true;
    };
    a.size = [](Component&) -> size_t { return 1; };
    FieldRegistry::Instance().Add(T::StaticTypeName(), std::move(name), std::move(a));
    return *this;
  }
  template <class U>
  FieldRegistrar& Field(std::string name, std::vector<Handle<U>> T::*member) {
    FieldAccess a;
    a.isList = true;
    a.get = [member](Component& c, size_t i) -> Object* {
      auto& list = static_cast<T&>(c).*member;
      return i < list.size() ? list[i].Get() : nullptr;
    };
    a.set = [member](Component& c, Object* target, size_t i) {
      U* u = target ? detail::CastTarget<U>(target) : nullptr;
      if (target && !u) return false;
      auto& list = static_cast<T&>(c).*member;
      if (list.size() <= i) list.resize(i + 1);
      list[i] = Handle<U>(u);
      return true;
    };
    a.size = [member](Component& c) { return (static_cast<T&>(c).*member).size(); };
    FieldRegistry::Instance().Add(T::StaticTypeName(), std::move(name), std::move(a));
    return *this;
  }
};

// Registers T's fields once, when T declares `static void DescribeFields(FieldRegistrar<T>&)`.
template <class T>
void EnsureFieldsRegistered() {
  if constexpr (requires(FieldRegistrar<T>& r) { T::DescribeFields(r); }) {
    static const bool once = [] {
      FieldRegistrar<T> r;
      T::DescribeFields(r);
      return true;
    }();
    (void)once;
  }
}

// "name" or "name[2]": the object a component's field holds, or nullptr.
Object* GetFieldTarget(Component& component, std::string_view field);
// Wires a field; false (with a log line) when the field is unknown or the target does not fit.
bool SetFieldTarget(Component& component, std::string_view field, Object* target);

}  // namespace engine
