#pragma once
// Timed routines: C++20 coroutines owned by a component and resumed by the frame loop.
// Capture by value: a suspended routine must not hold references into objects that may go away.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/OwnerScope.h"
#include "engine/Time.h"

namespace engine {

class Engine;
using RoutineId = uint64_t;

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    Engine* engine = nullptr;
    std::weak_ptr<LifeToken> engineLife;
    RoutineId id = 0;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Routine& operator=(Routine&&) = delete;
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() { return std::exchange(handle_, nullptr); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// Names a started routine; reads as not running once it finished or was stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  RoutineHandle(Engine* engine, std::weak_ptr<LifeToken> engineLife, RoutineId id)
      : engine_(engine), engineLife_(std::move(engineLife)), id_(id) {}
  bool IsRunning() const;
  RoutineId Id() const { return id_; }

 private:
  Engine* engine_ = nullptr;
  std::weak_ptr<LifeToken> engineLife_;
  RoutineId id_ = 0;
};

// How a suspended routine wakes up.
struct RoutineWake {
  enum class Kind { Seconds, NextFrame, EndOfFrame, Until, External } kind = Kind::NextFrame;
  double due = 0.0;
  TimeKind timeKind = TimeKind::Game;
  int64_t afterFrame = 0;
  std::function<bool()> condition;
};

namespace detail {
void SuspendRoutine(Routine::Handle handle, RoutineWake wake);
void ResumeExternal(Engine* engine, const std::weak_ptr<LifeToken>& engineLife, RoutineId id);
}  // namespace detail

// co_await WaitSeconds{0.5}: game time (stops while the time scale is 0) unless told otherwise.
struct WaitSeconds {
  double seconds;
  TimeKind kind = TimeKind::Game;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// co_await NextFrame{}: resumes after the updates of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// co_await EndOfFrame{}: resumes at the end of this frame.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// co_await WaitUntil{pred}: resumes after the updates of the first frame in which pred holds.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// A result that arrives later, completed on the main thread.
template <class T>
class AsyncOperation {
  struct State {
    std::optional<T> value;
    std::vector<std::function<void()>> waiters;
  };

 public:
  AsyncOperation() : state_(std::make_shared<State>()) {}
  bool IsDone() const { return state_->value.has_value(); }
  const T& Result() const { return *state_->value; }
  void Complete(T value) const {
    if (state_->value) return;
    state_->value = std::move(value);
    auto waiters = std::move(state_->waiters);
    state_->waiters.clear();
    for (auto& w : waiters) w();
  }
  // Runs at once when already done.
  void OnDone(std::function<void()> callback) const {
    if (IsDone()) callback();
    else state_->waiters.push_back(std::move(callback));
  }
  // Runs with the result, at once when already done. Prefer it to a callback that keeps a copy of
  // the operation: that copy, held in the operation's own waiters, keeps it alive for ever should
  // it never complete (a load still under way at teardown).
  void OnResult(std::function<void(const T&)> callback) const {
    if (IsDone()) {
      callback(Result());
      return;
    }
    std::weak_ptr<State> weak = state_;
    state_->waiters.push_back([weak, callback = std::move(callback)] {
      if (auto state = weak.lock()) callback(*state->value);
    });
  }

  // co_await operation
  struct Awaiter {
    AsyncOperation op;
    bool await_ready() const noexcept { return op.IsDone(); }
    void await_suspend(Routine::Handle h) const {
      Engine* engine = h.promise().engine;
      std::weak_ptr<LifeToken> engineLife = h.promise().engineLife;
      RoutineId id = h.promise().id;
      detail::SuspendRoutine(h, RoutineWake{RoutineWake::Kind::External});
      op.OnDone([engine, engineLife, id] { detail::ResumeExternal(engine, engineLife, id); });
    }
    const T& await_resume() const { return op.Result(); }
  };
  Awaiter operator co_await() const { return Awaiter{*this}; }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace engine
