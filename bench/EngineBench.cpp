// Frame cost of the engine core and the price of publishing a value.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/FrameStreams.h"
#include "engine/Reactive.h"
#include "support/TestWorld.h"

namespace {

class Empty : public engine::Component {
  SN_COMPONENT(Empty)
};

void Populate(engine::Engine& e, int count, bool withInterval) {
  for (int i = 0; i < count; ++i) {
    auto* c = e.CreateObject("c").AddComponent<Empty>();
    if (withInterval) engine::Interval(e, 0.1).Subscribe([](const int64_t&) {}).AddTo(c);
  }
}

// Frames on which no 0.1 s interval fires: 60 fps, the interval fires every sixth frame, so the
// benchmark steps the five quiet frames between two beats.
void QuietFrames(benchmark::State& state, bool withInterval) {
  testing_support::TestWorld world;
  auto& e = world.Engine();
  Populate(e, 1000, withInterval);
  e.Step(1.0 / 60);
  for (auto _ : state) {
    state.PauseTiming();
    // Bring the clock right after a beat.
    while (true) {
      double phase = std::fmod(e.Time().time + 1e-9, 0.1);
      if (phase < 1.0 / 60) break;
      e.Step(1.0 / 60);
    }
    state.ResumeTiming();
    for (int i = 0; i < 4; ++i) e.Step(1.0 / 60);
  }
  state.SetItemsProcessed(state.iterations() * 4);
  state.counters["per_frame_us"] =
      benchmark::Counter(static_cast<double>(state.iterations() * 4), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                         benchmark::Counter::kIs1000);
}

void BM_Frame_1000EmptyComponents(benchmark::State& state) { QuietFrames(state, false); }
void BM_Frame_1000ComponentsWithIntervals_QuietFrames(benchmark::State& state) { QuietFrames(state, true); }
BENCHMARK(BM_Frame_1000EmptyComponents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_1000ComponentsWithIntervals_QuietFrames)->Unit(benchmark::kMicrosecond);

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
