#pragma once
// The scenario engine's sounds: effects added to those already playing, and one voice per
// character label. Sources are objects under the manager's root; finished effects go away.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

namespace story {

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

  // Drops effect sources that have finished; the engine calls it every frame.
  void Update();

 private:
  engine::SceneObject* Root() const { return root_.Get(); }

  engine::Handle<engine::SceneObject> root_;
  std::map<std::string, std::shared_ptr<const engine::AudioClip>, std::less<>> clips_;
  std::map<std::string, engine::Handle<engine::AudioSource>, std::less<>> voices_;
};

}  // namespace story
