#pragma once
// A story scene with the heroine on the game's content (its sheet and her images): the scenario
// engine booted, the heroine built as the story scene carries her, and the shared eye and mouth
// shapes forgotten so that every test loads them afresh.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "characters/OtomeCharacter.h"
#include "characters/OtomeEyeBlink.h"
#include "characters/OtomeLipSync.h"
#include "engine/SpriteRenderer.h"
#include "story/AdvEngineComponent.h"
#include "story/RandomSource.h"
#include "support/TestWorld.h"

namespace characters_test {

inline std::string SpriteName(const engine::SpriteRenderer* layer) {
  return layer && layer->GetSprite() ? layer->GetSprite()->name : "none";
}

// Draws a fixed sequence, then `rest` for ever.
inline std::shared_ptr<story::RandomSource> Sequence(std::vector<double> values, double rest = 0.99) {
  auto queue = std::make_shared<std::deque<double>>(values.begin(), values.end());
  return std::make_shared<story::FunctionRandomSource>([queue, rest] {
    if (queue->empty()) return rest;
    const double v = queue->front();
    queue->pop_front();
    return v;
  });
}

class HeroineStage {
 public:
  explicit HeroineStage(bool withHeroine = true) {
    ADV::OtomeEyeBlink::CloseEyeSprite() = nullptr;
    for (auto* slot : {&ADV::OtomeLipSync::OpenMouthSprite, &ADV::OtomeLipSync::HurfMouthSprite,
                       &ADV::OtomeLipSync::CloseMouthSprite, &ADV::OtomeLipSync::SurpriseMouthSprite})
      slot() = nullptr;
    scenario = world.Engine().CreateObject("AdvEngine").AddComponent<story::AdvEngineComponent>();
    for (int i = 0; i < 120 && scenario->IsLoadingBootData(); ++i) world.RunFrames(1);
    if (withHeroine) character = &ADV::BuildOtomeCharacter(world.Engine().CreateObject("Stage"));
  }

  void Set(const std::string& key, int value) { scenario->Params().Set(key, story::Value(value)); }
  std::string Shows(std::string_view parts) const { return SpriteName(character->Layer(parts)); }
  // How many of the eight layers are enabled.
  int LayersEnabled() const {
    int enabled = 0;
    for (auto parts : ADV::OtomeCharacter::Parts) enabled += character->Layer(parts)->Enabled() ? 1 : 0;
    return enabled;
  }
  ADV::OtomeEyeBlink& Eye() const { return *character->EyeBlinkCompanion(); }
  ADV::OtomeLipSync& Mouth() const { return *character->LipSyncCompanion(); }

  testing_support::TestWorld world;
  story::AdvEngineComponent* scenario = nullptr;
  ADV::OtomeCharacter* character = nullptr;
};

inline const std::string kFolder = "Otome_2/Texture/CharaAvater/";

}  // namespace characters_test
