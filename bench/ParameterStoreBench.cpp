// Reads through the parameter store as the economy clock and the screens do, on the game's own sheet.
#include <benchmark/benchmark.h>

#include "engine/Log.h"
#include "story/ParameterSheet.h"
#include "story/ParameterStore.h"

namespace {

// The first call loads the sheet and later calls return the same store. Each benchmark calls this
// before its timed loop, so the load is left out of the measured time.
story::ParameterStore& GameStore() {
  static story::ParameterStore store;
  // A static initialised by a lambda called on the spot, so the load runs once however many
  // benchmarks ask for the store.
  static const bool loaded = [] {
    story::ParameterSheet::Load(SN_DEFAULT_CONTENT, store);
    return true;
  }();
  (void)loaded;
  return store;
}

void BM_ParameterStoreReadPlain(benchmark::State& state) {
  const auto& store = GameStore();
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("Stamina"));
}
BENCHMARK(BM_ParameterStoreReadPlain);

void BM_ParameterStoreReadField(benchmark::State& state) {
  const auto& store = GameStore();
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("AnswerTbl[3].Answer"));
}
BENCHMARK(BM_ParameterStoreReadField);

void BM_ParameterStoreReadTextField(benchmark::State& state) {
  const auto& store = GameStore();
  for (auto _ : state) benchmark::DoNotOptimize(store.GetString("CostumeTbl[2].Date"));
}
BENCHMARK(BM_ParameterStoreReadTextField);

void BM_ParameterStoreWriteField(benchmark::State& state) {
  auto& store = GameStore();
  bool released = false;
  for (auto _ : state) {
    // Each pass writes the opposite of the one before (true, false, true), so no write repeats the
    // value the previous pass set.
    released = !released;
    benchmark::DoNotOptimize(store.SetBool("CostumeTbl[3].IsReleased", released));
  }
}
BENCHMARK(BM_ParameterStoreWriteField);

}  // namespace
