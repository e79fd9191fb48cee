// Loading a long parameter sheet and a long parameter table (100,000 rows each) into a store,
// each against a memchr split of the same bytes, with the heap the store holds afterwards.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "LoadPeers.h"
#include "PeerTiming.h"
#include "story/ParameterSheet.h"
#include "story/ParameterStore.h"

namespace {

constexpr int kRows = 100000;

std::string GenerateParameters() {
  std::string text = "# generated\nName\tType\tDefault\tScope\tComment\n";
  // Both arrays are indexed by i % 4, so their order must match for each default to fit its type.
  const char* types[] = {"int", "bool", "string", "float"};
  const char* defaults[] = {"12", "true", "今天的天气", "1.5"};
  for (int i = 0; i < kRows; ++i) {
    // Row 5 becomes Param5, bool, true, save, "a note": 5 % 4 picks index 1, 5 % 3 is not zero and
    // 5 % 5 is.
    text += fmt::format("Param{}\t{}\t{}\t{}\t{}\n", i, types[i % 4], defaults[i % 4], i % 3 ? "save" : "system",
                        i % 5 ? "" : "a note");
  }
  return text;
}

std::string GenerateTable() {
  std::string text = "#scope save\nKey\tPrice:int\tName:string\tIsReleased:bool\t# note\n";
  // The tab before the line break leaves the note column present but empty. Row 501 has price 1
  // and true.
  for (int i = 0; i < kRows; ++i) text += fmt::format("{}\t{}\t衣装{}\t{}\t\n", i, i % 500, i, i % 2 ? "true" : "false");
  return text;
}

// Times the load into a fresh store against the peer, and reports the heap the store keeps.
template <class Load>
void LoadAgainstPeer(benchmark::State& state, const std::string& text, Load&& load) {
  bench_support::PeerTiming timing(state);
  double heapRatio = 0;
  for (auto _ : state) {
    timing.Peer([&] { benchmark::DoNotOptimize(bench_support::MemchrSplit(text)); });
    // Read after the peer has run and before the store exists, so the difference taken below
    // leaves out what was allocated earlier.
    const double before = bench_support::HeapInUse();
    auto store = std::make_unique<story::ParameterStore>();
    story::SheetLoadReport report;
    timing.Subject([&] { report = load(*store); });
    if (!report.Ok()) {
      state.SkipWithError(engine::FormatDiagnostic(report.diagnostics.front()).c_str());
      break;
    }
    // The store is still alive here, as its memory is what is being measured. Each pass overwrites
    // the ratio, so the counters show the last one.
    heapRatio = (bench_support::HeapInUse() - before) / static_cast<double>(text.size());
    benchmark::DoNotOptimize(store.get());
  }
  timing.Report(10);
  state.counters["heap_per_file_byte"] = heapRatio;
  // Multiplying by the text size turns the ratio back into bytes: a ratio of 3 on 5,000,000 bytes
  // is 15,000,000 bytes, or 150 per row.
  state.counters["heap_per_row"] = heapRatio * static_cast<double>(text.size()) / kRows;
  state.counters["heap_goal"] = 3;
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SheetParameters100k(benchmark::State& state) {
  // Static, so the text is generated once even if the library calls this function several times to
  // settle the iteration count.
  static const std::string text = GenerateParameters();
  LoadAgainstPeer(state, text, [&](story::ParameterStore& store) {
    return story::ParameterSheet::LoadParameters(text, "params/Params.tsv", store);
  });
}
BENCHMARK(BM_SheetParameters100k)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SheetTable100k(benchmark::State& state) {
  static const std::string text = GenerateTable();
  LoadAgainstPeer(state, text, [&](story::ParameterStore& store) {
    return story::ParameterSheet::LoadTable(text, "params/tables/BenchTbl.tsv", "BenchTbl", store);
  });
}
BENCHMARK(BM_SheetTable100k)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
