#pragma once
// Objects and handles: a handle reads as absent once its target has been destroyed, even while
// the target's memory waits for the end of the frame.
#include <cassert>
#include <concepts>
#include <memory>

#include "engine/OwnerScope.h"

namespace engine {

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  bool IsAlive() const { return scope_.IsOpen(); }
  const std::shared_ptr<LifeToken>& Life() const { return scope_.Life(); }
  // The work that belongs to this object; it ends when the object is destroyed.
  OwnerScope& Scope() { return scope_; }
  const OwnerScope& Scope() const { return scope_; }

 protected:
  // The object reads as destroyed from now on, and its work ends.
  void MarkDead() { scope_.End(); }

 private:
  OwnerScope scope_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) : ptr_(target), life_(target ? target->Life() : nullptr) {}
  template <class U>
    requires std::convertible_to<U*, T*>
  Handle(const Handle<U>& other) : ptr_(other.GetUnchecked()), life_(other.LifeOf()) {}

  // The target, or nullptr once it is destroyed.
  T* Get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const {
    T* p = Get();
    assert(p && "handle to a destroyed object");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Handle& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }
  void Reset() {
    ptr_ = nullptr;
    life_.reset();
  }

  // For conversions between handle types only.
  T* GetUnchecked() const { return ptr_; }
  const std::shared_ptr<LifeToken>& LifeOf() const { return life_; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

}  // namespace engine
