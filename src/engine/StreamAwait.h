#pragma once
// Awaiting streams in a routine: a FirstValue<T>({a, b}, &scope), awaited, resumes with the first
// value any of the streams delivers, or with nothing when they have all completed (or failed)
// first, or the scope has ended first. The subscriptions belong to the awaiting routine: a
// routine stopped while it waits drops them, and nothing resumes it afterwards.
// Make the awaitable in a plain function (as Dialog::Answer does): GCC 12 refuses a braced list
// of streams inside a routine's body.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/OwnerScope.h"
#include "engine/Reactive.h"
#include "engine/Routine.h"

namespace engine {

template <class T>
class FirstValue {
 public:
  explicit FirstValue(std::vector<Observable<T>> sources, OwnerScope* until = nullptr)
      : sources_(std::move(sources)), until_(until) {}
  FirstValue(FirstValue&&) = default;
  FirstValue(const FirstValue&) = delete;
  ~FirstValue() {
    if (!state_) return;
    state_->done = true;
    untilWork_.Cancel();
  }

  bool await_ready() {
    state_ = std::make_shared<State>();
    state_->open = static_cast<int>(sources_.size());
    std::weak_ptr<State> weak = state_;
    if (until_) {
      // Ends at once when the scope has ended already.
      untilWork_ = until_->Add(Subscription([weak] { Settle(weak, std::nullopt); }));
    }
    for (const auto& source : sources_) {
      if (state_->done) break;
      subscriptions_.push_back(source.Subscribe(Observer<T>{
          [weak](const T& value) { Settle(weak, value); },
          [weak](std::exception_ptr) { Closed(weak); },
          [weak] { Closed(weak); }}));
    }
    if (sources_.empty()) state_->done = true;
    return state_->done;
  }
  void await_suspend(Routine::Handle h) {
    state_->engine = h.promise().engine;
    state_->engineLife = h.promise().engineLife;
    state_->id = h.promise().id;
    detail::SuspendRoutine(h, RoutineWake{RoutineWake::Kind::External});
    state_->suspended = true;
  }
  std::optional<T> await_resume() {
    subscriptions_.clear();
    untilWork_.Cancel();
    return std::move(state_->value);
  }

 private:
  struct State {
    std::optional<T> value;
    bool done = false;
    bool suspended = false;
    int open = 0;
    Engine* engine = nullptr;
    std::weak_ptr<LifeToken> engineLife;
    RoutineId id = 0;
  };

  static void Settle(const std::weak_ptr<State>& weak, std::optional<T> value) {
    auto state = weak.lock();
    if (!state || state->done) return;
    state->done = true;
    state->value = std::move(value);
    // Through the routine's id: a routine that has been stopped is not found.
    if (state->suspended) detail::ResumeExternal(state->engine, state->engineLife, state->id);
  }
  static void Closed(const std::weak_ptr<State>& weak) {
    auto state = weak.lock();
    if (state && --state->open <= 0) Settle(weak, std::nullopt);
  }

  std::vector<Observable<T>> sources_;
  OwnerScope* until_ = nullptr;
  std::shared_ptr<State> state_;
  std::vector<Subscription> subscriptions_;
  WorkHandle untilWork_;
};

}  // namespace engine
