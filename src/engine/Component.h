#pragma once
// Components live on scene objects and receive the engine's calls.
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Subscription.h"

namespace engine {

class Engine;
class SceneObject;

// Declares the plain type name every component reports (no namespace, no mangling).
#define SN_COMPONENT(Type)                                                   \
 public:                                                                     \
  static constexpr std::string_view StaticTypeName() { return #Type; }       \
  std::string_view TypeName() const override { return StaticTypeName(); }    \
  /* Component looks up which per-frame calls the type overrides */         \
  friend class ::engine::Component;                                          \
                                                                             \
 private:

class Component : public Object {
 public:
  ~Component() override;

  virtual std::string_view TypeName() const = 0;

  SceneObject& Owner() const { return *owner_; }
  Engine& GetEngine() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and not destroyed.
  bool IsActiveAndEnabled() const;
  bool HasStarted() const { return started_; }

  // Runs the routine now until its first wait; it stops when this component's object is
  // destroyed or deactivated.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& routine);
  void StopAllRoutines();

  // Keeps a subscription until this component is destroyed.
  void Own(Subscription subscription) { Scope().Add(std::move(subscription)); }

  // The engine's calls. Each may be left as it is.
  virtual void OnCreate() {}
  virtual void OnStart() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  // Out of line: the frame calls only types that override these, so the compiler should not
  // guess the empty ones at each call.
  virtual void OnUpdate();
  virtual void OnLateUpdate();
  virtual void OnPause(bool /*paused*/) {}
  virtual void OnFocus(bool /*focused*/) {}
  virtual void OnQuit() {}
  virtual void OnDestroyed() {}
  // A message sent to this component's object by name; true when this component handles it.
  virtual bool OnMessage(std::string_view /*method*/, std::string_view /*argument*/) { return false; }

 private:
  friend class Engine;
  friend class SceneObject;

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;   // OnCreate ran
  bool started_ = false;   // OnStart ran
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool destroyQueued_ = false;
  // The per-frame calls this component's type overrides (every one, unless its type was known
  // when added), and where it sits in the engine's lists of those calls.
  uint8_t frameCalls_ = kUpdateCall | kLateUpdateCall;
  uint32_t frameSlot_[2] = {kNoSlot, kNoSlot};

 public:
  static constexpr uint8_t kUpdateCall = 1;
  static constexpr uint8_t kLateUpdateCall = 2;
  static constexpr uint32_t kNoSlot = ~0u;

  // The per-frame calls of a component type: those it, or a base between it and Component,
  // overrides. A type without any costs an idle frame nothing.
  template <class T>
  static constexpr uint8_t FrameCallsOf() {
    uint8_t calls = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>) calls |= kUpdateCall;
    if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>) calls |= kLateUpdateCall;
    return calls;
  }
};

}  // namespace engine
