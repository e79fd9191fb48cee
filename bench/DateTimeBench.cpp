/*
 * Times parsing a date-time from text and formatting one back, as two separate benchmarks on the
 * same fixed moment.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/DateTime.h"

namespace {

// The economy clock reads its date-time parameters back every 0.1 seconds.
void BM_DateTimeParseText(benchmark::State& state) {
  const std::string text = "2026/03/14 15:09:26";
  for (auto _ : state) {
    auto parsed = engine::DateTime::ParseText(text);
    // Counts the result as used, so the compiler cannot drop the parse.
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_DateTimeParseText);

void BM_DateTimeToText(benchmark::State& state) {
  // Built before the loop, so its cost stays out of the formatting time.
  const auto time = engine::DateTime::FromParts(2026, 3, 14, 15, 9, 26);
  for (auto _ : state) {
    auto text = time.ToText();
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_DateTimeToText);

}  // namespace
