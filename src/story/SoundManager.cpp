#include "story/SoundManager.h"

#include <fmt/format.h>

#include "engine/Log.h"

namespace story {

SoundManager::SoundManager(engine::SceneObject& root) : root_(&root) {}

void SoundManager::RegisterClip(std::shared_ptr<const engine::AudioClip> clip) {
  if (!clip || clip->name.empty()) return;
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
  engine::SceneObject& object = root->CreateChild("Se:" + clip->name);
  auto* source = object.AddComponent<engine::AudioSource>();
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
  engine::AudioSource* source = it != voices_.end() ? it->second.Get() : nullptr;
  if (!source) {
    source = root->CreateChild("Voice:" + std::string(characterLabel)).AddComponent<engine::AudioSource>();
    voices_[std::string(characterLabel)] = engine::Handle<engine::AudioSource>(source);
  }
  source->SetClip(std::move(clip));
  source->Play();
}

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

void SoundManager::StopAll() {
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
    if (!source || (!source->IsPlaying() && !source->IsPaused())) child->Destroy();
  }
}

}  // namespace story
