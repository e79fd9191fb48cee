#pragma once
// The scenario engine's sounds: effects added to those already playing, one voice per character
// label and one background music. Sources are objects under the manager's root; finished effects
// go away. Each of the three groups has its volume, applied to what plays and what comes.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

namespace story {

enum class SoundGroup { Se, Bgm, Voice };

class SoundManager {
 public:
  // Sources are made under the root, which must outlive the manager or be destroyed with it.
  explicit SoundManager(engine::SceneObject& root);

  // Clips scenario rows name (the "Voice" column of a text row).
  void RegisterClip(std::shared_ptr<const engine::AudioClip> clip);
  std::shared_ptr<const engine::AudioClip> FindClip(std::string_view name) const;

  // Plays the clip as one more sound effect; those already playing go on.
  void PlaySe(std::shared_ptr<const engine::AudioClip> clip);
  size_t PlayingSeCount() const;
  // A character's voice replaces that character's voice still playing.
  void PlayVoice(std::string_view characterLabel, std::shared_ptr<const engine::AudioClip> clip);
  bool PlayVoice(std::string_view characterLabel, std::string_view clipName);
  bool IsPlayingVoice(std::string_view characterLabel) const;
  void StopVoice(std::string_view characterLabel);
  void StopAll();

  // The background music loops until stopped or replaced.
  void PlayBgm(std::shared_ptr<const engine::AudioClip> clip);
  void StopBgm();
  bool IsPlayingBgm() const;

  // 0..1 (clamped); the group's sources playing now take it at once.
  void SetVolume(SoundGroup group, float volume);
  float Volume(SoundGroup group) const;

  // Drops effect sources that have finished; the engine calls it every frame.
  void Update();

 private:
  engine::SceneObject* Root() const { return root_.Get(); }
  void ApplyVolume(SoundGroup group);

  float volumes_[3] = {1.0f, 1.0f, 1.0f};
  engine::Handle<engine::AudioSource> bgm_;

  engine::Handle<engine::SceneObject> root_;
  std::map<std::string, std::shared_ptr<const engine::AudioClip>, std::less<>> clips_;
  std::map<std::string, engine::Handle<engine::AudioSource>, std::less<>> voices_;
};

}  // namespace story
