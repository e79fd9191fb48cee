/*
 * Turns the engine's timers and frame callbacks into observables. The function inside each stream
 * registers a callback with the engine once it is given an observer, and returns the engine's
 * Subscription, so ending that ends the ticks. Streams and clock functions hold a plain pointer to
 * the engine, which must outlive their use.
 */
#include "engine/FrameStreams.h"

#include <exception>

#include "engine/Log.h"

namespace engine {

// A stream's subscription is the only owner of its timer or frame callback.
namespace detail {
struct StreamSources {
  static Subscription Repeating(Engine& e, double period, std::function<void()> f, TimeKind kind) {
    // The period is also the first delay: with 0.5, value 0 comes after 0.5 seconds, not at once.
    return e.AddRepeatingTimer(period, period, std::move(f), kind);
  }
  static Subscription Once(Engine& e, double delay, std::function<void()> f, TimeKind kind) {
    return e.AddTimer(delay, std::move(f), kind);
  }
  static Subscription EveryFrame(Engine& e, FramePhase phase, std::function<void()> f) {
    return e.EveryFrame(phase, std::move(f));
  }
};
}  // namespace detail

Observable<int64_t> Interval(Engine& engine, double periodSeconds, TimeKind kind) {
  Engine* e = &engine;
  return Observable<int64_t>([e, periodSeconds, kind](Observer<int64_t> o) {
    // Made per observer, so each one counts from 0; shared, so copies of the callback advance the
    // same count.
    auto count = std::make_shared<int64_t>(0);
    return detail::StreamSources::Repeating(*e, periodSeconds, [o, count] { o.Next((*count)++); }, kind);
  });
}

Observable<int64_t> Timer(Engine& engine, double delaySeconds, TimeKind kind) {
  Engine* e = &engine;
  return Observable<int64_t>([e, delaySeconds, kind](Observer<int64_t> o) {
    return detail::StreamSources::Once(*e, delaySeconds, [o] {
      o.Next(0);
      o.Completed();
    }, kind);
  });
}

namespace {
Observable<int64_t> EveryFrameIn(Engine& engine, FramePhase phase) {
  Engine* e = &engine;
  return Observable<int64_t>([e, phase](Observer<int64_t> o) {
    return detail::StreamSources::EveryFrame(*e, phase, [o, e] { o.Next(e->Time().frameCount); });
  });
}
}  // namespace

Observable<int64_t> EveryUpdate(Engine& engine) { return EveryFrameIn(engine, FramePhase::Update); }
Observable<int64_t> EveryLateUpdate(Engine& engine) { return EveryFrameIn(engine, FramePhase::LateUpdate); }
Observable<int64_t> EveryEndOfFrame(Engine& engine) { return EveryFrameIn(engine, FramePhase::EndOfFrame); }

std::function<double()> GameTimeOf(Engine& engine) {
  Engine* e = &engine;
  // The clock is read at each call, so the result follows the engine instead of freezing at
  // creation.
  return [e] { return e->Time().time; };
}
std::function<double()> UnscaledTimeOf(Engine& engine) {
  Engine* e = &engine;
  return [e] { return e->Time().unscaledTime; };
}

namespace detail {
void ReportSubscriberError(std::exception_ptr error) {
  try {
    // Rethrowing is the way to reach the exception's text; a null pointer logs nothing.
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Log::Error("Rx", std::string("a subscriber failed: ") + e.what());
  } catch (...) {
    Log::Error("Rx", "a subscriber failed");
  }
}
}  // namespace detail

}  // namespace engine
