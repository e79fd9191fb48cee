// A full refresh of the heroine when every layer is already cached: thirteen parameter reads,
// eight paths written and looked up, no load. The target is under 10 µs.
#include <benchmark/benchmark.h>

#include "characters/OtomeCharacter.h"
#include "story/AdvEngineComponent.h"
#include "support/TestWorld.h"

namespace {

void BM_UpdateAvatarFromCache(benchmark::State& state) {
  testing_support::TestWorld world;
  auto* scenario = world.Engine().CreateObject("AdvEngine").AddComponent<story::AdvEngineComponent>();
  for (int i = 0; i < 120 && scenario->IsLoadingBootData(); ++i) world.RunFrames(1);
  ADV::OtomeCharacter& character = ADV::BuildOtomeCharacter(world.Engine().CreateObject("Stage"));
  world.RunFrames(4);
  for (auto parts : ADV::OtomeCharacter::Parts)
    if (!character.Cache(parts).IsSpriteLoaded()) state.SkipWithError("the heroine did not load");
  for (auto _ : state) character.UpdateAvatar();
  if (!character.Layer("Cloth")->GetSprite()) state.SkipWithError("the refresh lost the clothes");
}

}  // namespace

BENCHMARK(BM_UpdateAvatarFromCache);
