// Loading a long story: 100,000 rows of text, parameter assignments, conditions and labels,
// parsed from one string and then turned into commands by the player, each against a memchr
// split of the same bytes.
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "LoadPeers.h"
#include "PeerTiming.h"
#include "story/AdvEngine.h"
#include "story/Scenario.h"

namespace {

class BenchVariables : public story::IVariables {
 public:
  // The names the generated rows read, so that loading reports nothing about them.
  std::optional<story::Value> TryGet(std::string_view key) const override {
    if (key == "Money" || key == "Day") return story::Value(0);
    if (key == "Flag") return story::Value(false);
    return std::nullopt;
  }
  bool Set(std::string_view, const story::Value&) override { return false; }
};

// Blocks of 10 rows: a label every 100 rows, text with speakers, assignments, If/Else/EndIf.
std::string GenerateScenario(int rows) {
  std::string text = "Command\tArg1\tArg2\tArg3\tArg4\tArg5\tArg6\tText\tSavePoint\n";
  int written = 0;
  for (int block = 0; written < rows; ++block) {
    if (block % 10 == 0) {
      text += fmt::format("*Scene{}\n", block / 10);
      ++written;
    }
    text += fmt::format("\tおとめ\t\t\t\t\t\t第{}段：今天的天气真好，我们一起去公园散步吧。\t\n", block);
    text += fmt::format("Param\tMoney += {}\n", block % 7);
    text += "If\tMoney >= 100 and not Flag\n";
    text += "\tHero\t\t\t\t\t\t\"有钱了，\t去买点东西吧\"\t\n";
    text += "Param\tFlag = true\n";
    text += "ElseIf\tMoney > 50 || Day == 3\n";
    text += "\t\t\t\t\t\t\t还差一点。\tfalse\n";
    text += "Else\n";
    text += "\tHero\t\t\t\t\t\t再努力一下。\t\n";
    text += "EndIf\n";
    written += 10;
  }
  return text;
}

const std::string& Text100k() {
  static const std::string text = GenerateScenario(100000);
  return text;
}

void BM_ScenarioParse100k(benchmark::State& state) {
  const std::string& text = Text100k();
  bench_support::PeerTiming timing(state);
  for (auto _ : state) {
    timing.Peer([&] { benchmark::DoNotOptimize(bench_support::MemchrSplit(text)); });
    timing.Subject([&] {
      story::Scenario scenario;
      scenario.AddFile("generated.tsv", text);
      benchmark::DoNotOptimize(scenario.Rows().data());
    });
  }
  timing.Report(10);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ScenarioParse100k)->UseManualTime()->Unit(benchmark::kMillisecond);

// Parsing plus building, linking and label-checking every row's command, into a player that
// has held nothing yet (the start of a process). The player's teardown is not timed; the heap it
// holds afterwards is reported against the file's size.
void BM_ScenarioFirstLoad100k(benchmark::State& state) {
  const std::string& text = Text100k();
  BenchVariables variables;
  bench_support::PeerTiming timing(state);
  double heapRatio = 0;
  for (auto _ : state) {
    timing.Peer([&] { benchmark::DoNotOptimize(bench_support::MemchrSplit(text)); });
    const double before = bench_support::HeapInUse();
    auto engine = std::make_unique<story::AdvEngine>(variables);
    timing.Subject([&] {
      story::Scenario scenario;
      scenario.AddFile("generated.tsv", text);
      engine->Player().Load(std::move(scenario));
    });
    if (!engine->Player().LoadErrors().empty()) {
      state.SkipWithError(engine::FormatDiagnostic(engine->Player().LoadErrors().front()).c_str());
      break;
    }
    heapRatio = (bench_support::HeapInUse() - before) / static_cast<double>(text.size());
    benchmark::DoNotOptimize(engine->Player().CommandAt(0));
  }
  timing.Report(10);
  state.counters["heap_per_file_byte"] = heapRatio;
  state.counters["heap_goal"] = 3;
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ScenarioFirstLoad100k)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same into a player that holds the same story already: the old one is replaced.
void BM_ScenarioReload100k(benchmark::State& state) {
  const std::string& text = Text100k();
  BenchVariables variables;
  story::AdvEngine engine(variables);
  {
    story::Scenario scenario;
    scenario.AddFile("generated.tsv", text);
    engine.Player().Load(std::move(scenario));
  }
  bench_support::PeerTiming timing(state);
  for (auto _ : state) {
    timing.Peer([&] { benchmark::DoNotOptimize(bench_support::MemchrSplit(text)); });
    timing.Subject([&] {
      story::Scenario scenario;
      scenario.AddFile("generated.tsv", text);
      engine.Player().Load(std::move(scenario));
    });
    if (!engine.Player().LoadErrors().empty()) {
      state.SkipWithError(engine::FormatDiagnostic(engine.Player().LoadErrors().front()).c_str());
      break;
    }
    benchmark::DoNotOptimize(engine.Player().CommandAt(0));
  }
  timing.Report(10);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ScenarioReload100k)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
