#pragma once
// Holds the scene's audio sources (and particle effects) still while the game is paused.
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "framework/ListenerWrap.h"

namespace com::lumora::stagehand {

class SoundPauseComponents : public engine::Component {
  SN_COMPONENT(SoundPauseComponents)
 public:
  using Self = SoundPauseComponents;
  static void DescribeFields(engine::FieldRegistrar<Self>& r) {
    r.Field("CAudiosources", &Self::CAudiosources);
    r.Field("CParticleSystems", &Self::CParticleSystems);
  }

  // Pitch 0 holds a source where it is without stopping it.
  void SEND_GAME_PAUSE(int32_t key, const EventArgs& parameters);
  void SEND_GAME_LIVE(int32_t key, const EventArgs& parameters);

  void OnCreate() override;
  void OnDestroyed() override;

  std::vector<engine::Handle<engine::AudioSource>> CAudiosources;
  std::vector<engine::Handle<engine::ParticleSystem>> CParticleSystems;

 private:
  // Only the effects this pause held are resumed; one that was stopped stays stopped.
  std::vector<engine::Handle<engine::ParticleSystem>> _heldParticles;
};

}  // namespace com::lumora::stagehand
