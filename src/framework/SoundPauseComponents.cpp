/*
 * Freezes the listed audio sources and particle effects on the hub's pause event and releases them
 * on its live event. Both subscriptions last from creation to destruction. The pause handler
 * records the effects it held, and the live handler works from that record, not from the full
 * effect list.
 */
#include "framework/SoundPauseComponents.h"

#include <algorithm>

#include "engine/Log.h"
#include "framework/GameEventMgr.h"

namespace com::lumora::stagehand {

using Layer = TEventLayer::LayerEnum;

void SoundPauseComponents::OnCreate() {
  auto& hub = GameEventMgr::Instance();
  (void)hub.Subscribe(TGlobalEvents::PAUSE_GAME, OnEvent::Bind<&Self::SEND_GAME_PAUSE>(this), Layer::AUDIO_EVT);
  (void)hub.Subscribe(TGlobalEvents::LIVE_GAME, OnEvent::Bind<&Self::SEND_GAME_LIVE>(this), Layer::AUDIO_EVT);
}

void SoundPauseComponents::OnDestroyed() {
  auto& hub = GameEventMgr::Instance();
  hub.Unsubscribe(TGlobalEvents::PAUSE_GAME, OnEvent::Bind<&Self::SEND_GAME_PAUSE>(this), Layer::AUDIO_EVT);
  hub.Unsubscribe(TGlobalEvents::LIVE_GAME, OnEvent::Bind<&Self::SEND_GAME_LIVE>(this), Layer::AUDIO_EVT);
}

void SoundPauseComponents::SEND_GAME_PAUSE(int32_t, const EventArgs&) {
  engine::Log::Warning("SoundPauseEvents::SEND_GAME_PAUSE");
  for (auto& source : CAudiosources)
    if (source) source->SetPitch(0.0f);
  for (auto& effect : CParticleSystems) {
    // An effect the game had already paused itself is skipped here, so the resume will not start
    // it.
    if (!effect || !effect->IsPlaying()) continue;
    effect->Pause();
    // An effect restarted during the pause and held again by a second pause event is still listed
    // once.
    if (std::find(_heldParticles.begin(), _heldParticles.end(), effect) == _heldParticles.end())
      _heldParticles.push_back(effect);
  }
}

void SoundPauseComponents::SEND_GAME_LIVE(int32_t, const EventArgs&) {
  engine::Log::Warning("SoundPauseEvents::SEND_GAME_LIVE");
  for (auto& source : CAudiosources)
    if (source) source->SetPitch(1.0f);
  for (auto& effect : _heldParticles)
    if (effect && effect->IsPaused()) effect->Play();
  _heldParticles.clear();
}

}  // namespace com::lumora::stagehand
