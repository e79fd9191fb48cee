/*
 * Owns the root objects of one object tree, which are looked up by path and created here, while
 * deeper objects belong to their parents.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/SceneObject.h"

namespace engine {

class Engine;

class Scene {
 public:
  const std::string& Name() const { return name_; }
  bool IsLoaded() const { return loaded_; }
  bool IsPersistent() const { return persistent_; }
  // Live root objects in order.
  std::vector<SceneObject*> Roots() const;
  SceneObject& CreateObject(std::string name);
  // "a/b" from the roots down.
  SceneObject* Find(std::string_view path) const;

 private:
  friend class Engine;
  // SetParent moves entries straight between roots_ and a parent's children_.
  friend class SceneObject;
  Scene(Engine& engine, std::string name, bool persistent)
      : engine_(&engine), name_(std::move(name)), persistent_(persistent) {}

  Engine* engine_;
  std::string name_;
  bool loaded_ = true;
  bool persistent_ = false;
  // Includes destroyed objects until they are freed, so lookups filter by IsAlive.
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace engine
