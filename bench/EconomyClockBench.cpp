// One tick of the economy clock when nothing has changed: four parameter reads, one date-time
// text read back, no value published.
#include <benchmark/benchmark.h>

#include <optional>

#include "engine/Notifications.h"
#include "game/GameManager.h"
#include "story/ParameterSheet.h"
#include "story/ParameterStore.h"
#include "support/TestWorld.h"

namespace {

class NoNotifications : public engine::INotifications {
 public:
  void Schedule(int, std::string_view, std::string_view, double) override {}
  void Cancel(int) override {}
};

// stamina 6: the timer poll stops at the minimum date-time; below 6 it computes the countdown.
void RunTicks(benchmark::State& state, int stamina) {
  testing_support::TestWorld world;
  story::ParameterStore params;
  story::ParameterSheet::Load(SN_DEFAULT_CONTENT, params);
  NoNotifications notes;
  world.Engine().Services().notifications = &notes;
  params.SetInt("Stamina", stamina);
  if (stamina < Others::GameManager::MaxStamina)
    params.SetString("StaminaTime", (world.Clock().Now() - engine::TimeSpan::FromMinutes(10)).ToText());
  auto* gm = testing_support::Spawn<Others::GameManager>(world.Engine(), "GameManager");
  gm->SetScenarioEngineFinder([&params] { return Others::GameManager::ScenarioEngineView{&params, nullptr, false}; });
  world.Engine().Step(0);
  gm->Poll();
  gm->Poll();  // settled: the wall clock does not move, so nothing changes from here on
  for (auto _ : state) gm->Poll();
  if (Others::GameManager::StaminaProperty().Value() != stamina) state.SkipWithError("the tick changed stamina");
}

void BM_EconomyClockTickFull(benchmark::State& state) { RunTicks(state, 6); }
BENCHMARK(BM_EconomyClockTickFull);

void BM_EconomyClockTickCountingDown(benchmark::State& state) { RunTicks(state, 4); }
BENCHMARK(BM_EconomyClockTickCountingDown);

}  // namespace
