// The event hub's send against the plain loop over callables it replaces: five listeners each.
#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <vector>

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

// As the game's callers write it: the singleton looked up on every send.
void BM_GameEventMgrInstanceSend5(benchmark::State& state) {
  GameEventMgr::Dispose();
  std::array<Listener, 5> listeners;
  for (auto& l : listeners)
    (void)GameEventMgr::Instance().Subscribe(TGlobalEvents::PAUSE_GAME, OnEvent::Bind<&Listener::OnEvent>(&l),
                                             Layer::AUDIO_EVT);
  for (auto _ : state)
    benchmark::DoNotOptimize(GameEventMgr::Instance().Send(TGlobalEvents::PAUSE_GAME, Layer::AUDIO_EVT, kNoArgs));
  GameEventMgr::Dispose();
}
BENCHMARK(BM_GameEventMgrInstanceSend5);

// The baseline: five std::function objects called in a loop.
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
