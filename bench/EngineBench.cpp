// Frame cost of the engine core against a plain loop of the same per-frame calls, and the price
// of publishing a value.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "PeerTiming.h"
#include "engine/FrameStreams.h"
#include "engine/Reactive.h"
#include "support/TestWorld.h"

namespace {

class Empty : public engine::Component {
  SN_COMPONENT(Empty)
};

// A per-frame call with next to nothing to do.
class Idle : public engine::Component {
  SN_COMPONENT(Idle)
 public:
  void OnUpdate() override { ++ticks_; }

 private:
  int64_t ticks_ = 0;
};

// Real per-frame work: moves a point along its velocity and keeps it inside a box.
class Mover : public engine::Component {
  SN_COMPONENT(Mover)
 public:
  void OnUpdate() override {
    for (int axis = 0; axis < 3; ++axis) {
      position_[axis] += velocity_[axis] * (1.0f / 60);
      if (position_[axis] > 10 || position_[axis] < -10) velocity_[axis] = -velocity_[axis];
    }
    distance_ += std::sqrt(velocity_[0] * velocity_[0] + velocity_[1] * velocity_[1] + velocity_[2] * velocity_[2]);
  }

 private:
  float position_[3] = {0, 0, 0};
  float velocity_[3] = {1.5f, -0.5f, 0.25f};
  float distance_ = 0;
};

template <class T>
std::vector<engine::Component*> Populate(engine::Engine& e, int count, bool withInterval = false) {
  std::vector<engine::Component*> made;
  for (int i = 0; i < count; ++i) {
    auto* c = e.CreateObject("c").AddComponent<T>();
    if (withInterval) engine::Interval(e, 0.1).Subscribe([](const int64_t&) {}).AddTo(c);
    made.push_back(c);
  }
  return made;
}

// The peer of every frame case: the per-frame calls of the same components in a plain loop.
void PlainLoop(const std::vector<engine::Component*>& components) {
  for (engine::Component* c : components) c->OnUpdate();
}

// One frame an iteration (the main column is per frame), interleaved with the plain loop.
template <class T>
void Frames(benchmark::State& state, int count) {
  testing_support::TestWorld world;
  auto& e = world.Engine();
  const auto components = Populate<T>(e, count);
  e.Step(1.0 / 60);
  bench_support::PeerTiming timing(state);
  for (auto _ : state) {
    timing.Peer([&] { PlainLoop(components); });
    timing.Subject([&] { e.Step(1.0 / 60); });
  }
  timing.Report(1.1);
}

void BM_Frame_10000IdleComponents(benchmark::State& state) { Frames<Idle>(state, 10000); }
void BM_Frame_10000WorkingComponents(benchmark::State& state) { Frames<Mover>(state, 10000); }
void BM_Frame_1000EmptyComponents(benchmark::State& state) { Frames<Empty>(state, 1000); }
BENCHMARK(BM_Frame_10000IdleComponents)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_10000WorkingComponents)->UseManualTime()->Unit(benchmark::kMicrosecond);
// Frames here cost far less than their untimed peer, so the count is fixed.
BENCHMARK(BM_Frame_1000EmptyComponents)->UseManualTime()->Iterations(50000)->Unit(benchmark::kMicrosecond);

// Frames on which no 0.1 s interval fires: at 60 fps the interval fires every sixth frame, so
// only the five quiet frames between two beats are timed.
void BM_Frame_1000ComponentsWithIntervals_QuietFrames(benchmark::State& state) {
  testing_support::TestWorld world;
  auto& e = world.Engine();
  const auto components = Populate<Empty>(e, 1000, true);
  e.Step(1.0 / 60);
  bench_support::PeerTiming timing(state);
  for (auto _ : state) {
    // Bring the clock right after a beat.
    while (std::fmod(e.Time().time + 1e-9, 0.1) >= 1.0 / 60) e.Step(1.0 / 60);
    timing.Peer([&] { PlainLoop(components); });
    timing.Subject([&] { e.Step(1.0 / 60); });
  }
  timing.Report(1.1);
}
BENCHMARK(BM_Frame_1000ComponentsWithIntervals_QuietFrames)
    ->UseManualTime()
    ->Iterations(20000)
    ->Unit(benchmark::kMicrosecond);

void BM_ReactiveProperty_Publish10(benchmark::State& state) {
  engine::ReactiveProperty<int> property(0);
  std::vector<engine::Subscription> subs;
  int sink = 0;
  for (int i = 0; i < 10; ++i) subs.push_back(property.Subscribe([&sink](const int& v) { sink += v; }));
  int value = 0;
  for (auto _ : state) {
    property.SetValue(++value);
    benchmark::DoNotOptimize(sink);
  }
}
BENCHMARK(BM_ReactiveProperty_Publish10);

}  // namespace
