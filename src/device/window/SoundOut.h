#pragma once
// The engine's audio sources heard through SDL's audio: every frame the sources that play are
// matched with voices mixed on the audio device; a clip sounds from the file "Sounds/NAME.wav"
// of the content folder. Without an audio device the game is silent (one log line says so).
#include <map>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace device::window {

class SoundOut {
 public:
  // Nothing (after its log line) when no audio device can be opened.
  static std::unique_ptr<SoundOut> Open();
  ~SoundOut();
  SoundOut(const SoundOut&) = delete;
  SoundOut& operator=(const SoundOut&) = delete;

  // After every frame: starts, stops, pauses and sets the volume of the voices.
  void Sync(engine::Engine& engine);
  // Voices mixed now.
  size_t VoiceCount() const;

  struct Impl;

 private:
  explicit SoundOut(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace device::window
