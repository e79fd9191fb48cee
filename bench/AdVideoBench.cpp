// A rewarded video through the advert facade on the desktop stub: from the call to the caller's
// success action, with the analytics event on the way.
#include <benchmark/benchmark.h>

#include "ads/GameAdManager.h"
#include "ads/StagehandAdMgr.h"
#include "engine/AnalyticsSdk.h"
#include "engine/AppInfo.h"
#include "engine/World.h"

namespace {

using namespace com::lumora::stagehand;

// Takes the event as the device SDK would, without keeping it.
class CountingSdk : public IAnalyticsSdk {
 public:
  void Start(const std::optional<std::string>&, const std::optional<std::string>&, std::string_view, bool) override {}
  void Stop() override {}
  void SetUser(std::string_view, AnalyticsUserType, AnalyticsSex, int, std::string_view) override {}
  void SetServer(std::string_view) override {}
  void TrackEvent(std::string_view, const AnalyticsProperties& properties) override { events += properties.size(); }
  void OnChargeRequest(std::string_view, std::string_view, int64_t, std::string_view, int64_t, std::string_view) override {}
  void OnChargeSuccess(std::string_view) override {}
  void OnChargeFail(std::string_view, std::string_view) override {}
  void OnChargeSuccessOnly(std::string_view, std::string_view, int64_t, std::string_view, int64_t,
                           std::string_view) override {}
  size_t events = 0;
};

void BM_RewardedVideoOnStub(benchmark::State& state) {
  // No log sink: the lines are formed but go nowhere, as in a release build without a console.
  CountingSdk sdk;
  engine::WorldParts parts;
  parts.app.platform = engine::RuntimePlatform::Editor;
  engine::World world(std::move(parts));
  world.Provide<IAnalyticsSdk>(sdk);
  StagehandAdMgr::ResetConfig();
  GameAdManager& ads = *GameAdManager::Instance();
  ads.ShowVideo([] {}, [] {});  // the provider component is made on the first call

  int64_t paid = 0;
  int64_t failed = 0;
  for (auto _ : state) {
    ads.ShowVideo([&paid] { ++paid; }, [&failed] { ++failed; });
    benchmark::DoNotOptimize(paid);
  }
  if (paid != state.iterations() || failed != 0 || sdk.events != static_cast<size_t>(paid) + 1)
    state.SkipWithError("a video did not pay exactly once");
}
BENCHMARK(BM_RewardedVideoOnStub);

}  // namespace
