#include <benchmark/benchmark.h>

#include <string>

#include "game/MyExtentions.h"

namespace {

// Reading a stamp back from its parameter text, as the economy clock does on every poll.
void BM_ToDate(benchmark::State& state) {
  const std::string text = "2026/07/20 18:45:09";
  for (auto _ : state) {
    benchmark::DoNotOptimize(MyExtentions::ToDate(text));
  }
}
BENCHMARK(BM_ToDate);

}  // namespace
