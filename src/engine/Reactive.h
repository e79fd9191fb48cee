/*
 * Builds push streams out of std::function objects: an Observable stores a subscribe function, and
 * an Observer holds the callbacks it feeds. An operator returns a new Observable that, once
 * subscribed, subscribes to its source with a wrapped observer, so values flow down while
 * subscribing and disposing travel up. Counts, last values and other operator state are made per
 * subscription. Subject is where values enter; ReactiveProperty adds a current value to one, and
 * AsyncSubject holds a result back until completion. A stream with something ready delivers it
 * inside the Subscribe call, before the caller has its Subscription.
 */
#pragma once
// The reactive core: observers, observables with the operators the game uses, subjects,
// reactive properties and single-value results. Everything runs on the main thread.
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Subscription.h"

namespace engine {

namespace detail {
// A throwing subscriber is reported, not silently swallowed, and the stream goes on.
void ReportSubscriberError(std::exception_ptr error);
template <class F, class... A>
void Guarded(F& f, A&&... a) {
  try {
    f(std::forward<A>(a)...);
  } catch (...) {
    ReportSubscriberError(std::current_exception());
  }
}
}  // namespace detail

// An empty onNext or onCompleted is skipped, but an error without a handler is reported, so a
// failed stream leaves a trace. Operators such as Where hand their downstream's onError on
// unchanged, so an empty one stays empty and the error is still reported.
template <class T>
struct Observer {
  std::function<void(const T&)> onNext;
  std::function<void(std::exception_ptr)> onError;
  std::function<void()> onCompleted;

  void Next(const T& value) const {
    if (onNext) onNext(value);
  }
  void Error(std::exception_ptr e) const {
    if (onError) onError(e);
    else detail::ReportSubscriberError(e);
  }
  void Completed() const {
    if (onCompleted) onCompleted();
  }
};

// Two Units are equal, so DistinctUntilChanged lets through just the first one of a subscription,
// and a ReactiveProperty of Unit publishes only through SetValueAndForceNotify.
struct Unit {
  friend bool operator==(const Unit&, const Unit&) { return true; }
};

// Copies share one subscribe function, which makes them cheap to capture in operators. The
// function runs again for each Subscribe call, so two subscribers to the same chain have separate
// operator state.
template <class T>
class Observable {
 public:
  using SubscribeFn = std::function<Subscription(Observer<T>)>;

  Observable() = default;
  explicit Observable(SubscribeFn fn) : fn_(std::make_shared<SubscribeFn>(std::move(fn))) {}

  bool IsValid() const { return static_cast<bool>(fn_); }

  // A default-constructed Observable gives back an empty Subscription and calls none of the
  // observer's callbacks, not even completion; IsValid tells the two cases apart.
  Subscription Subscribe(Observer<T> observer) const {
    if (!fn_) return {};
    return (*fn_)(std::move(observer));
  }
  // The callback overloads put a guard around onNext, while the Observer overload takes it as it
  // is. Operators use the latter, so a chain is guarded at its end, where the subscriber's code
  // runs, and not again at each stage.
  Subscription Subscribe(std::function<void(const T&)> onNext) const {
    return Subscribe(Observer<T>{GuardNext(std::move(onNext)), nullptr, nullptr});
  }
  Subscription Subscribe(std::function<void(const T&)> onNext, std::function<void()> onCompleted) const {
    return Subscribe(Observer<T>{GuardNext(std::move(onNext)), nullptr, std::move(onCompleted)});
  }
  Subscription Subscribe(std::function<void(const T&)> onNext, std::function<void(std::exception_ptr)> onError,
                         std::function<void()> onCompleted) const {
    return Subscribe(Observer<T>{GuardNext(std::move(onNext)), std::move(onError), std::move(onCompleted)});
  }

  // Operators.
  Observable<T> Where(std::function<bool(const T&)> predicate) const {
    auto source = *this;
    return Observable<T>([source, predicate](Observer<T> down) {
      return source.Subscribe(Observer<T>{[down, predicate](const T& v) {
                                            if (predicate(v)) down.Next(v);
                                          },
                                          down.onError, down.onCompleted});
    });
  }

  // The decay turns a selector returning const std::string& into an Observable of std::string, so
  // streams carry plain value types and not references.
  template <class F, class U = std::decay_t<std::invoke_result_t<F, const T&>>>
  Observable<U> Select(F selector) const {
    auto source = *this;
    return Observable<U>([source, selector](Observer<U> down) {
      return source.Subscribe(Observer<T>{[down, selector](const T& v) { down.Next(selector(v)); }, down.onError,
                                          down.onCompleted});
    });
  }

  Observable<T> DistinctUntilChanged() const {
    auto source = *this;
    return Observable<T>([source](Observer<T> down) {
      // Made inside the subscribe function, so each subscriber compares against what it received
      // itself. The optional starts empty, which lets the first value through whatever it is: 1,
      // 1, 2, 1 arrives as 1, 2, 1.
      auto last = std::make_shared<std::optional<T>>();
      return source.Subscribe(Observer<T>{[down, last](const T& v) {
                                            // The value is stored before it is passed on, so if
                                            // the subscriber makes the source publish again, the
                                            // nested value is compared with this one and not with
                                            // its predecessor.
                                            if (*last && **last == v) return;
                                            *last = v;
                                            down.Next(v);
                                          },
                                          down.onError, down.onCompleted});
    });
  }

  // The first n values, then completion; the source is let go at once.
  Observable<T> Take(int count) const {
    auto source = *this;
    return Observable<T>([source, count](Observer<T> down) {
      struct State {
        int left;
        bool done = false;
        Subscription upstream;
      };
      auto state = std::make_shared<State>(State{count});
      // With nothing to take, the source is never subscribed, so its side effects do not run and
      // completion comes at once.
      if (count <= 0) {
        down.Completed();
        return Subscription();
      }
      auto sub = source.Subscribe(Observer<T>{[down, state](const T& v) {
                                                if (state->done) return;
                                                down.Next(v);
                                                // The count drops after the value is delivered, so
                                                // the last value arrives before the completion.
                                                // Take(2) on 5, 6, 7 passes 5 (one left), passes 6
                                                // (none left), completes and lets go of the source;
                                                // a 7 that still arrives is stopped by the done
                                                // flag.
                                                if (--state->left <= 0) {
                                                  state->done = true;
                                                  down.Completed();
                                                  // Disposing inside the source's own call is safe:
                                                  // sources tolerate it.
                                                  state->upstream.Dispose();
                                                }
                                              },
                                              [down, state](std::exception_ptr e) {
                                                if (!state->done) down.Error(e);
                                              },
                                              [down, state] {
                                                // The source may complete by itself after the count
                                                // is reached: Return(5).First() completes here on
                                                // the value, and Return's own completion must not
                                                // reach the subscriber a second time.
                                                if (!state->done) {
                                                  state->done = true;
                                                  down.Completed();
                                                }
                                              }});
      // A source that delivers inside Subscribe can use up the count before upstream is assigned;
      // the Dispose above then met an empty Subscription, and there is nothing left for the caller
      // to cancel.
      if (state->done) return Subscription();
      state->upstream = std::move(sub);
      return Subscription([state] {
        // Marked done before the source is released, so a value or completion still on its way is
        // not passed on.
        state->done = true;
        state->upstream.Dispose();
      });
    });
  }
  Observable<T> First() const { return Take(1); }

  Observable<T> Skip(int count) const {
    auto source = *this;
    return Observable<T>([source, count](Observer<T> down) {
      // Counted per subscription, so a late subscriber skips its own first values. A count of zero
      // or less skips nothing.
      auto left = std::make_shared<int>(count);
      return source.Subscribe(Observer<T>{[down, left](const T& v) {
                                            if (*left > 0) {
                                              --*left;
                                              return;
                                            }
                                            down.Next(v);
                                          },
                                          down.onError, down.onCompleted});
    });
  }

  // Passes a value, then ignores the next ones for the given time (measured by `now`).
  Observable<T> ThrottleFirst(double seconds, std::function<double()> now) const {
    auto source = *this;
    return Observable<T>([source, seconds, now](Observer<T> down) {
      // Empty until the first value, which therefore passes at once. With 0.5 seconds, values at
      // 1.0, 1.3 and 1.5 give 1.0 and 1.5: the first opens the gate again at 1.5, and a value
      // exactly on that time passes. Dropped values do not move the time, so a steady flood still
      // gets through at intervals.
      auto openAt = std::make_shared<std::optional<double>>();
      return source.Subscribe(Observer<T>{[down, seconds, now, openAt](const T& v) {
                                            const double t = now();
                                            if (*openAt && t < **openAt) return;
                                            *openAt = t + seconds;
                                            down.Next(v);
                                          },
                                          down.onError, down.onCompleted});
    });
  }

  Observable<T> DoOnNext(std::function<void(const T&)> action) const {
    auto source = *this;
    return Observable<T>([source, action](Observer<T> down) {
      return source.Subscribe(Observer<T>{[down, action](const T& v) {
                                            // Runs before the value goes on, so the action's
                                            // effects are in place when the subscriber sees it.
                                            action(v);
                                            down.Next(v);
                                          },
                                          down.onError, down.onCompleted});
    });
  }

  Observable<Unit> AsUnit() const {
    return Select([](const T&) { return Unit{}; });
  }

 private:
  static std::function<void(const T&)> GuardNext(std::function<void(const T&)> f) {
    // An empty callback stays empty, so Observer::Next skips it. Wrapped, it would look callable
    // and throw std::bad_function_call for each value.
    if (!f) return nullptr;
    return [f = std::move(f)](const T& v) mutable { detail::Guarded(f, v); };
  }
  std::shared_ptr<SubscribeFn> fn_;
};

// Hot stream: observers subscribed now get what is published from now on.
template <class T>
class Subject {
  struct Entry {
    // Handed out from nextId and not reused, so a Subscription finds its own entry even after
    // others were erased and positions have shifted.
    uint64_t id;
    Observer<T> observer;
    bool removed = false;
  };
  // Shared with the publishing calls, which keep it alive on their own stack, and watched weakly
  // by observables and subscriptions.
  struct State {
    std::deque<Entry> entries;  // references stay valid while observers are appended
    uint64_t nextId = 1;
    // Depth of the OnNext calls in progress. It is a count because an observer may publish on the
    // same subject from its callback, and removal has to wait for the outermost call.
    int dispatching = 0;
    bool completed = false;
    std::exception_ptr error;
    void Compact() {
      if (dispatching == 0) std::erase_if(entries, [](const Entry& e) { return e.removed; });
    }
  };

 public:
  Subject() : state_(std::make_shared<State>()) {}
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;
  ~Subject() = default;

  void OnNext(const T& value) {
    auto state = state_;  // an observer may destroy this subject
    if (state->completed) return;
    ++state->dispatching;
    // Observers added during the call wait for the next value.
    const size_t count = state->entries.size();
    // Walks by index, and entries removed meanwhile are flagged but stay in place. If the first of
    // three observers disposes the second, the second is skipped at index 1 and the third is still
    // found at index 2.
    for (size_t i = 0; i < count; ++i) {
      Entry& entry = state->entries[i];
      if (!entry.removed && entry.observer.onNext) entry.observer.onNext(value);
    }
    --state->dispatching;
    state->Compact();
  }
  void OnCompleted() {
    auto state = state_;
    if (state->completed) return;
    // Set before observers are told, so one that subscribes again from its callback gets the
    // completion at once and is not added to the list.
    state->completed = true;
    auto entries = std::move(state->entries);
    state->entries.clear();
    for (auto& e : entries)
      if (!e.removed) e.observer.Completed();
  }
  void OnError(std::exception_ptr error) {
    auto state = state_;
    if (state->completed) return;
    state->completed = true;
    // Kept for late subscribers: they receive this error where a normally ended subject would give
    // them a completion.
    state->error = error;
    auto entries = std::move(state->entries);
    state->entries.clear();
    for (auto& e : entries)
      if (!e.removed) e.observer.Error(error);
  }
  bool HasObservers() const {
    for (auto& e : state_->entries)
      if (!e.removed) return true;
    return false;
  }
  bool IsCompleted() const { return state_->completed; }

  Observable<T> AsObservable() const {
    // Held weakly, so an observable does not keep the subject's state alive. Subscribing after the
    // subject has gone completes the observer immediately.
    std::weak_ptr<State> weak = state_;
    return Observable<T>([weak](Observer<T> observer) -> Subscription {
      auto state = weak.lock();
      if (!state || state->completed) {
        if (state && state->error) observer.Error(state->error);
        else observer.Completed();
        return {};
      }
      const uint64_t id = state->nextId++;
      state->entries.push_back(Entry{id, std::move(observer)});
      return Subscription([weak, id] {
        // Disposing after the subject has gone does nothing. Otherwise the entry is flagged and
        // then erased, at once or, while a value is being dispatched, when the outermost OnNext
        // ends.
        if (auto s = weak.lock()) {
          for (auto& e : s->entries)
            if (e.id == id) e.removed = true;
          s->Compact();
        }
      });
    });
  }
  Subscription Subscribe(std::function<void(const T&)> onNext) const { return AsObservable().Subscribe(std::move(onNext)); }

 private:
  std::shared_ptr<State> state_;
};

// A read-only view of a value that hands new subscribers the current value and then every change.
template <class T>
class IReadOnlyReactiveProperty {
 public:
  virtual ~IReadOnlyReactiveProperty() = default;
  virtual const T& Value() const = 0;
  virtual Observable<T> AsObservable() const = 0;
  Subscription Subscribe(std::function<void(const T&)> onNext) const { return AsObservable().Subscribe(std::move(onNext)); }
};

template <class T>
class ReactiveProperty : public IReadOnlyReactiveProperty<T> {
 public:
  ReactiveProperty() = default;
  explicit ReactiveProperty(T initial) : value_(std::make_shared<T>(std::move(initial))) {}

  const T& Value() const override { return *value_; }
  // Equal values are not published again.
  void SetValue(T value) {
    // T needs operator== for this check; SetValueAndForceNotify publishes an equal value too.
    if (*value_ == value) return;
    *value_ = std::move(value);
    subject_.OnNext(*value_);
  }
  void SetValueAndForceNotify(T value) {
    *value_ = std::move(value);
    subject_.OnNext(*value_);
  }
  Observable<T> AsObservable() const override {
    auto changes = subject_.AsObservable();
    std::weak_ptr<T> weakValue = value_;
    return Observable<T>([changes, weakValue](Observer<T> observer) -> Subscription {
      // The current value goes out first, then the observer joins the changes. Once the property
      // is gone there is no value to hand over, and the subject's observable completes the
      // observer.
      if (auto v = weakValue.lock()) observer.Next(*v);
      return changes.Subscribe(std::move(observer));
    });
  }

 private:
  // Both constructors fill it, so Value can dereference it without a check. It is shared only so
  // that observables can watch it weakly.
  std::shared_ptr<T> value_ = std::make_shared<T>();
  Subject<T> subject_;
};

// A result that arrives once: late subscribers get the value and the completion at once.
template <class T>
class AsyncSubject {
  // Copies of an AsyncSubject share this state, so a result set through one reaches subscribers of
  // another.
  struct State {
    std::optional<T> value;
    bool completed = false;
    std::exception_ptr error;
    Subject<T> pending;
  };

 public:
  AsyncSubject() : state_(std::make_shared<State>()) {}

  void OnNext(const T& value) {
    // Only remembered here; nothing is published until completion. OnNext(1), OnNext(2),
    // OnCompleted gives subscribers 2 and then the completion, and values set after that are
    // ignored.
    if (!state_->completed) state_->value = value;
  }
  void OnCompleted() {
    auto state = state_;
    if (state->completed) return;
    // From here on new subscribers are answered from the stored value, so one that subscribes
    // during the calls below still gets the result instead of joining the pending list too late.
    state->completed = true;
    if (state->value) state->pending.OnNext(*state->value);
    state->pending.OnCompleted();
  }
  void OnError(std::exception_ptr error) {
    auto state = state_;
    if (state->completed) return;
    state->completed = true;
    state->error = error;
    state->pending.OnError(error);
  }
  // Sets the value and completes.
  void Resolve(const T& value) {
    OnNext(value);
    OnCompleted();
  }
  bool IsCompleted() const { return state_->completed; }

  Observable<T> AsObservable() const {
    // Held strongly, unlike in Subject: the observable can still hand out the result after the
    // AsyncSubject itself is gone.
    auto state = state_;
    return Observable<T>([state](Observer<T> observer) -> Subscription {
      if (state->completed) {
        if (state->error) {
          observer.Error(state->error);
        } else {
          if (state->value) observer.Next(*state->value);
          observer.Completed();
        }
        return {};
      }
      return state->pending.AsObservable().Subscribe(std::move(observer));
    });
  }

 private:
  std::shared_ptr<State> state_;
};

// Streams that deliver one value and complete, or nothing at all.
template <class T>
Observable<T> Return(T value) {
  // Both calls happen inside Subscribe, once for each subscriber, so there is nothing to cancel
  // and the Subscription is empty.
  return Observable<T>([value](Observer<T> o) {
    o.Next(value);
    o.Completed();
    return Subscription();
  });
}
template <class T>
Observable<T> Empty() {
  return Observable<T>([](Observer<T> o) {
    o.Completed();
    return Subscription();
  });
}

}  // namespace engine
