#pragma once
// Listeners of the event hub and the ordered list one event key keeps of them.
#include <any>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace com::lumora::stagehand {

// The parameter objects that travel with an event.
using EventArgs = std::vector<std::any>;

namespace detail {
template <class M>
struct ListenerMethodOf;
template <class C>
struct ListenerMethodOf<void (C::*)(int32_t, const EventArgs&)> {
  using Class = C;
};
// One distinct address per bound method; it is the method's identity when listeners compare.
template <auto Method>
inline char kMethodTag = 0;
template <class F>
inline char kCallableTag = 0;
}  // namespace detail

// A listener: called with the combined event key and the parameters. Two listeners are the same
// when they are bound to the same object and the same method; a callable is the same only as
// copies of itself.
class OnEvent {
 public:
  OnEvent() = default;

  template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, OnEvent> &&
             std::is_invocable_v<std::remove_cvref_t<F>&, int32_t, const EventArgs&>)
  OnEvent(F&& callable) {  // converting on purpose, as a callable is passed where a listener goes
    using Fn = std::remove_cvref_t<F>;
    auto holder = std::make_shared<Fn>(std::forward<F>(callable));
    target_ = holder.get();
    method_ = &detail::kCallableTag<Fn>;
    thunk_ = [](void* t, int32_t key, const EventArgs& args) { (*static_cast<Fn*>(t))(key, args); };
    keep_ = std::move(holder);
  }

  // A member function `void M(int32_t key, const EventArgs& args)` of the target. A target that is
  // an engine object is no longer called once it has been destroyed.
  template <auto Method, class T>
  static OnEvent Bind(T* target) {
    using C = typename detail::ListenerMethodOf<decltype(Method)>::Class;
    static_assert(std::is_convertible_v<T*, C*>, "the method belongs to another class");
    OnEvent e;
    if (!target) return e;
    C* object = target;
    e.target_ = static_cast<void*>(object);
    e.method_ = &detail::kMethodTag<Method>;
    e.thunk_ = [](void* t, int32_t key, const EventArgs& args) { (static_cast<C*>(t)->*Method)(key, args); };
    if constexpr (std::is_base_of_v<engine::Object, T>) e.life_ = target->Life();
    return e;
  }

  void operator()(int32_t key, const EventArgs& args) const {
    if (thunk_ && TargetAlive()) thunk_(target_, key, args);
  }
  explicit operator bool() const { return thunk_ != nullptr; }
  bool TargetAlive() const { return !life_ || life_->alive; }

  friend bool operator==(const OnEvent& a, const OnEvent& b) {
    return a.target_ == b.target_ && a.method_ == b.method_;
  }

 private:
  friend class ListenerWrap;
  using Thunk = void (*)(void* target, int32_t key, const EventArgs& args);

  Thunk thunk_ = nullptr;
  void* target_ = nullptr;
  const void* method_ = nullptr;
  std::shared_ptr<void> keep_;                // owns a callable
  std::shared_ptr<engine::LifeToken> life_;  // of a bound engine object
};

// The listeners of one combined key, in subscription order, without duplicates.
class ListenerWrap {
 public:
  // False when the same listener is already in the list (or the listener is empty).
  bool Add(const OnEvent& listener);
  // Removes the first equal listener; an absent one is ignored.
  void Remove(const OnEvent& listener);
  // Calls every listener in order with (key, parameters). A listener removed during the dispatch
  // is not called any more; one appended behind the last is called in the same dispatch; when the
  // running listener removes itself, the dispatch goes on with those that followed it when it was
  // called. False only when nothing was ever added. A listener's exception ends the dispatch and
  // reaches the caller.
  // Here rather than in the source file: a send is on the game's hot path, and the loop is small.
  bool Fire(int32_t key, const EventArgs& parameters) {
    if (!mEventList) return false;
    FiringScope scope(*this);
    if (hasRemoved_ || watched_ != 0) {
      FireChecked(key, parameters, 0);
      return true;
    }
    // Nothing in the list can need skipping until the list changes: each listener is called
    // straight, and a change hands the rest of the dispatch to the careful loop.
    const Node* const first = mEventList->data();
    const Node* const end = first + mEventList->size();
    const uint64_t seen = changes_;
    for (const Node* node = first; node != end; ++node) {
      node->listener.thunk_(node->listener.target_, key, parameters);
      if (changes_ != seen) [[unlikely]] {
        const auto at = static_cast<size_t>(node - first);
        FireChecked(key, parameters, NextAfterChange(at, static_cast<size_t>(end - first), seen));
        break;
      }
    }
    return true;
  }

  bool HasList() const { return mEventList.has_value(); }
  bool IsFiring() const { return firing_ > 0; }
  // Listeners still in the list.
  size_t Count() const;
  bool Contains(const OnEvent& listener) const;

 private:
  struct Node {
    OnEvent listener;
    uint64_t removedAt = 0;  // 0 while in the list; otherwise the change count it was removed at
    bool Removed() const { return removedAt != 0; }
  };
  class FiringScope {
   public:
    // The depth is put back as it was found rather than counted down: sends one after another
    // then wait on one store of it, not on two.
    explicit FiringScope(ListenerWrap& wrap) : wrap_(wrap), outer_(wrap.firing_) { wrap_.firing_ = outer_ + 1; }
    ~FiringScope() {
      wrap_.firing_ = outer_;
      if (outer_ == 0 && wrap_.hasRemoved_) wrap_.Compact();
    }
    FiringScope(const FiringScope&) = delete;
    FiringScope& operator=(const FiringScope&) = delete;

   private:
    ListenerWrap& wrap_;
    int outer_;  // the dispatches of this list already running
  };

  // Goes on with the dispatch from node `next`, skipping removed nodes and destroyed targets.
  void FireChecked(int32_t key, const EventArgs& parameters, size_t next);
  void RemoveAt(size_t index);
  void Compact();
  // Where a dispatch goes on after the list changed during the call of node i.
  size_t NextAfterChange(size_t i, size_t endAtCall, uint64_t changesAtCall) const;

  // Removed nodes stay in place while a dispatch runs, so that indexes keep their meaning.
  std::optional<std::vector<Node>> mEventList;
  int firing_ = 0;
  bool hasRemoved_ = false;
  uint64_t changes_ = 0;  // every add and remove counts
  size_t watched_ = 0;    // listeners in the list bound to an engine object, which may die
};

}  // namespace com::lumora::stagehand
