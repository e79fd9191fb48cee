#pragma once
// Who a piece of work belongs to. Every object, component, scenario command and engine service
// has one scope; its subscriptions, timers, routines and posted work are added to it and end the
// moment the scope ends, which is the moment its owner reads as destroyed. Nothing else tracks
// liveness: handles and guarded callbacks read the scope's life token.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "engine/Subscription.h"

namespace engine {

// Read by handles and guarded callbacks; false once the scope has ended.
struct LifeToken {
  bool alive = true;
};

namespace detail {
struct ScopeState : LifeToken {
  uint64_t nextId = 1;
  std::map<uint64_t, Subscription> items;  // ordered: ended newest first
};
}  // namespace detail

// One piece of work in a scope. Lets its creator end it early, and the work drop itself from
// the scope once it has finished; reads as inactive once either happened or the scope ended.
class WorkHandle {
 public:
  WorkHandle() = default;
  bool IsActive() const;
  // Ends the work now and takes it out of its scope; harmless for work that has finished.
  void Cancel();

 private:
  friend class OwnerScope;
  WorkHandle(std::weak_ptr<detail::ScopeState> scope, uint64_t id) : scope_(std::move(scope)), id_(id) {}
  std::weak_ptr<detail::ScopeState> scope_;
  uint64_t id_ = 0;
};

class OwnerScope {
 public:
  OwnerScope() = default;
  ~OwnerScope() { End(); }
  OwnerScope(const OwnerScope&) = delete;
  OwnerScope& operator=(const OwnerScope&) = delete;

  bool IsOpen() const { return state_->alive; }
  const std::shared_ptr<LifeToken>& Life() const { return life_; }

  // Ends with this scope, or at once when the scope has already ended.
  WorkHandle Add(Subscription work);
  // Ends everything added, newest first. Work added afterwards ends at once.
  void End();
  // How much work the scope holds now.
  size_t Size() const { return state_->items.size(); }

  // A callback that does nothing once this scope has ended.
  template <class F>
  auto Guard(F callback) const {
    return [life = life_, callback = std::move(callback)](auto&&... args) mutable {
      if (life->alive) callback(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::shared_ptr<detail::ScopeState> state_ = std::make_shared<detail::ScopeState>();
  std::shared_ptr<LifeToken> life_{state_, static_cast<LifeToken*>(state_.get())};
};

inline WorkHandle OwnerScope::Add(Subscription work) {
  // Nothing to end (a stream that completed inside its subscribe call): nothing to keep.
  if (!work.IsActive()) return {};
  if (!state_->alive) {
    work.Dispose();
    return {};
  }
  const uint64_t id = state_->nextId++;
  state_->items.emplace(id, std::move(work));
  return WorkHandle(state_, id);
}

inline void OwnerScope::End() {
  if (!state_->alive) return;
  state_->alive = false;
  // Disposing may add to or cancel from this scope; take each item out first.
  while (!state_->items.empty()) {
    auto last = std::prev(state_->items.end());
    Subscription work = std::move(last->second);
    state_->items.erase(last);
    work.Dispose();
  }
}

inline bool WorkHandle::IsActive() const {
  auto scope = scope_.lock();
  return scope && scope->alive && scope->items.count(id_) > 0;
}

inline void WorkHandle::Cancel() {
  auto scope = scope_.lock();
  scope_.reset();
  if (!scope) return;
  auto it = scope->items.find(id_);
  if (it == scope->items.end()) return;
  Subscription work = std::move(it->second);
  scope->items.erase(it);
  work.Dispose();
}

}  // namespace engine
