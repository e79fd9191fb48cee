// The event hub's send against the plain loop over callables it replaces: five listeners each.
#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <vector>

#include "PeerTiming.h"
#include "framework/GameEventMgr.h"

namespace {

using namespace com::lumora::stagehand;
using Layer = TEventLayer::LayerEnum;

struct Listener {
  void OnEvent(int32_t key, const EventArgs& args) {
    sum += key + static_cast<int64_t>(args.size());
    benchmark::DoNotOptimize(sum);
  }
  int64_t sum = 0;
};

const EventArgs kNoArgs;

void BM_GameEventMgrSend5(benchmark::State& state) {
  GameEventMgr::Dispose();
  GameEventMgr& hub = GameEventMgr::Instance();
  std::array<Listener, 5> listeners;
  for (auto& l : listeners)
    (void)hub.Subscribe(TGlobalEvents::PAUSE_GAME, OnEvent::Bind<&Listener::OnEvent>(&l), Layer::AUDIO_EVT);
  // Other keys in the map, as in the game.
  std::array<Listener, 8> others;
  for (int i = 0; i < 8; ++i)
    (void)hub.Subscribe(2000 + i, OnEvent::Bind<&Listener::OnEvent>(&others[i]), Layer::KERNEL_EVT);
  for (auto _ : state) benchmark::DoNotOptimize(hub.Send(TGlobalEvents::PAUSE_GAME, Layer::AUDIO_EVT, kNoArgs));
  GameEventMgr::Dispose();
}
BENCHMARK(BM_GameEventMgrSend5);

// The same through a callable listener each (a lambda kept by the hub).
void BM_GameEventMgrSend5Callables(benchmark::State& state) {
  GameEventMgr::Dispose();
  GameEventMgr& hub = GameEventMgr::Instance();
  std::array<Listener, 5> listeners;
  for (auto& l : listeners)
    (void)hub.Subscribe(TGlobalEvents::PAUSE_GAME,
                        OnEvent([&l](int32_t key, const EventArgs& args) { l.OnEvent(key, args); }), Layer::AUDIO_EVT);
  for (auto _ : state) benchmark::DoNotOptimize(hub.Send(TGlobalEvents::PAUSE_GAME, Layer::AUDIO_EVT, kNoArgs));
  GameEventMgr::Dispose();
}
BENCHMARK(BM_GameEventMgrSend5Callables);

// As the game's callers write it: the singleton looked up on every send, against five
// std::function objects called in a loop, interleaved in batches of 1,000 so that reading the
// clock does not weigh on calls of a few nanoseconds (the main column is per 1,000 sends).
void BM_GameEventMgrInstanceSend5_x1000(benchmark::State& state) {
  constexpr int kBatch = 1000;
  GameEventMgr::Dispose();
  std::array<Listener, 5> listeners;
  for (auto& l : listeners)
    (void)GameEventMgr::Instance().Subscribe(TGlobalEvents::PAUSE_GAME, OnEvent::Bind<&Listener::OnEvent>(&l),
                                             Layer::AUDIO_EVT);
  std::array<Listener, 5> peers;
  std::vector<std::function<void(int32_t, const EventArgs&)>> calls;
  for (auto& l : peers) calls.emplace_back([&l](int32_t key, const EventArgs& args) { l.OnEvent(key, args); });
  const int32_t key = GameEventMgr::CombinedKey(1000, Layer::AUDIO_EVT);
  bench_support::PeerTiming timing(state);
  for (auto _ : state) {
    timing.Peer([&] {
      for (int i = 0; i < kBatch; ++i) {
        for (auto& call : calls) call(key, kNoArgs);
        benchmark::ClobberMemory();
      }
    });
    timing.Subject([&] {
      for (int i = 0; i < kBatch; ++i)
        benchmark::DoNotOptimize(GameEventMgr::Instance().Send(TGlobalEvents::PAUSE_GAME, Layer::AUDIO_EVT, kNoArgs));
    });
  }
  timing.Report(1.3);
  GameEventMgr::Dispose();
}
BENCHMARK(BM_GameEventMgrInstanceSend5_x1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The baseline alone: five std::function objects called in a loop.
void BM_StdFunctionLoop5(benchmark::State& state) {
  std::array<Listener, 5> listeners;
  std::vector<std::function<void(int32_t, const EventArgs&)>> calls;
  for (auto& l : listeners) calls.emplace_back([&l](int32_t key, const EventArgs& args) { l.OnEvent(key, args); });
  const int32_t key = GameEventMgr::CombinedKey(1000, Layer::AUDIO_EVT);
  for (auto _ : state) {
    for (auto& call : calls) call(key, kNoArgs);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StdFunctionLoop5);

}  // namespace
