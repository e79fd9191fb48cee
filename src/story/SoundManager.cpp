/*
 * Plays effects, voices and background music through audio sources created under one root object.
 * Each effect gets a new child whose name starts with "Se:", and that prefix is the only record of
 * it: counting, volume changes, stopping and cleanup find effects by scanning the root's children.
 * Voices and music instead keep handles to their sources and reuse them. Update has to run
 * regularly, or finished effect objects pile up under the root.
 */
#include "story/SoundManager.h"

#include <fmt/format.h>

#include "engine/Log.h"

namespace story {

SoundManager::SoundManager(engine::SceneObject& root) : root_(&root) {}

void SoundManager::RegisterClip(std::shared_ptr<const engine::AudioClip> clip) {
  if (!clip || clip->name.empty()) return;
  // The name is still readable here: std::move only casts, and the pointer is emptied by the
  // assignment itself, after the key has been looked up. A second clip of the same name replaces
  // the first.
  clips_[clip->name] = std::move(clip);
}

std::shared_ptr<const engine::AudioClip> SoundManager::FindClip(std::string_view name) const {
  const auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

void SoundManager::PlaySe(std::shared_ptr<const engine::AudioClip> clip) {
  engine::SceneObject* root = Root();
  if (!clip || !root) {
    engine::Log::Warning("Sound", "no clip or no sound root; the sound effect is not played");
    return;
  }
  // The "Se:" prefix must match the one tested in PlayingSeCount, ApplyVolume, StopAll and Update;
  // an effect named otherwise would never be counted or removed.
  engine::SceneObject& object = root->CreateChild("Se:" + clip->name);
  auto* source = object.AddComponent<engine::AudioSource>();
  // A new source takes the group's volume before it starts, since ApplyVolume reaches only sources
  // that already exist.
  source->SetVolume(Volume(SoundGroup::Se));
  source->SetClip(std::move(clip));
  source->Play();
}

size_t SoundManager::PlayingSeCount() const {
  size_t count = 0;
  if (engine::SceneObject* root = Root())
    for (engine::SceneObject* child : root->Children())
      if (child->Name().starts_with("Se:"))
        if (auto* source = child->GetComponent<engine::AudioSource>(); source && source->IsPlaying()) ++count;
  return count;
}

void SoundManager::PlayVoice(std::string_view characterLabel, std::shared_ptr<const engine::AudioClip> clip) {
  engine::SceneObject* root = Root();
  if (!clip || !root) {
    engine::Log::Warning("Sound",
                         fmt::format("no clip or no sound root; the voice of '{}' is not played", characterLabel));
    return;
  }
  auto it = voices_.find(characterLabel);
  // An entry can outlive its source, so an empty handle is treated like a missing one: a new
  // source is made and its handle overwrites the old entry.
  engine::AudioSource* source = it != voices_.end() ? it->second.Get() : nullptr;
  if (!source) {
    source = root->CreateChild("Voice:" + std::string(characterLabel)).AddComponent<engine::AudioSource>();
    voices_[std::string(characterLabel)] = engine::Handle<engine::AudioSource>(source);
  }
  source->SetVolume(Volume(SoundGroup::Voice));
  source->SetClip(std::move(clip));
  source->Play();
}

// Resolves the name among the registered clips, then hands over to the overload above. True means
// that the clip was found; that overload can still refuse to play when the root is gone.
bool SoundManager::PlayVoice(std::string_view characterLabel, std::string_view clipName) {
  auto clip = FindClip(clipName);
  if (!clip) {
    engine::Log::Warning("Sound", fmt::format("unknown voice clip '{}' for '{}'", clipName, characterLabel));
    return false;
  }
  PlayVoice(characterLabel, std::move(clip));
  return true;
}

bool SoundManager::IsPlayingVoice(std::string_view characterLabel) const {
  const auto it = voices_.find(characterLabel);
  const engine::AudioSource* source = it != voices_.end() ? it->second.Get() : nullptr;
  return source && source->IsPlaying();
}

void SoundManager::StopVoice(std::string_view characterLabel) {
  const auto it = voices_.find(characterLabel);
  if (it == voices_.end()) return;
  if (engine::AudioSource* source = it->second.Get()) source->Stop();
}

void SoundManager::PlayBgm(std::shared_ptr<const engine::AudioClip> clip) {
  engine::SceneObject* root = Root();
  if (!clip || !root) {
    engine::Log::Warning("Sound", "no clip or no sound root; the background music is not played");
    return;
  }
  // One source serves all background music, so a new clip takes the place of the current one
  // instead of mixing with it.
  engine::AudioSource* source = bgm_.Get();
  if (!source) {
    source = root->CreateChild("Bgm").AddComponent<engine::AudioSource>();
    bgm_ = engine::Handle<engine::AudioSource>(source);
  }
  source->SetLoop(true);
  source->SetVolume(Volume(SoundGroup::Bgm));
  source->SetClip(std::move(clip));
  source->Play();
}

void SoundManager::StopBgm() {
  if (engine::AudioSource* source = bgm_.Get()) source->Stop();
}

bool SoundManager::IsPlayingBgm() const {
  const engine::AudioSource* source = bgm_.Get();
  return source && source->IsPlaying();
}

void SoundManager::SetVolume(SoundGroup group, float volume) {
  // Clamped to 0..1, so 1.4 is kept as 1 and -0.2 as 0. The enum value is the array index, so a
  // new SoundGroup needs another slot in volumes_ and a case in ApplyVolume.
  volumes_[static_cast<int>(group)] = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
  ApplyVolume(group);
}

float SoundManager::Volume(SoundGroup group) const { return volumes_[static_cast<int>(group)]; }

void SoundManager::ApplyVolume(SoundGroup group) {
  const float volume = Volume(group);
  switch (group) {
    case SoundGroup::Bgm:
      if (engine::AudioSource* source = bgm_.Get()) source->SetVolume(volume);
      break;
    case SoundGroup::Voice:
      // All known voice sources are updated, including silent ones; empty handles are skipped.
      for (auto& [label, voice] : voices_)
        if (engine::AudioSource* source = voice.Get()) source->SetVolume(volume);
      break;
    case SoundGroup::Se:
      if (engine::SceneObject* root = Root())
        for (engine::SceneObject* child : root->Children())
          if (child->Name().starts_with("Se:"))
            if (auto* source = child->GetComponent<engine::AudioSource>()) source->SetVolume(volume);
      break;
  }
}

// Music and voice sources are stopped but kept for the next play, while effect objects are
// destroyed because each serves a single clip.
void SoundManager::StopAll() {
  StopBgm();
  for (auto& [label, voice] : voices_)
    if (engine::AudioSource* source = voice.Get()) source->Stop();
  if (engine::SceneObject* root = Root())
    for (engine::SceneObject* child : root->Children())
      if (child->Name().starts_with("Se:")) child->Destroy();
}

void SoundManager::Update() {
  engine::SceneObject* root = Root();
  if (!root) return;
  for (engine::SceneObject* child : root->Children()) {
    if (!child->Name().starts_with("Se:")) continue;
    auto* source = child->GetComponent<engine::AudioSource>();
    // A paused effect is not playing either, so it is tested separately; otherwise pausing would
    // delete it. An effect child without a source is dropped as well.
    if (!source || (!source->IsPlaying() && !source->IsPaused())) child->Destroy();
  }
}

}  // namespace story
