/*
 * Plays the engine's audio sources through an SDL audio device. Open starts the device, whose own
 * thread then calls Mix to add the voices up into one stereo stream. Sync works out which voices
 * the sources want, loading and caching clips through Impl::Load, and then brings the voices map
 * into line with that. Both threads use that map, so Sync and VoiceCount lock the device around
 * it, a lock SDL also holds while Mix runs.
 */
#include "device/window/SoundOut.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/Audio.h"
#include "engine/ContentPaths.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace device::window {
namespace {

constexpr engine::Logger kLog{"Window"};
constexpr int kRate = 44100;
constexpr int kChannels = 2;

struct Samples {
  std::vector<float> data;  // interleaved stereo at kRate
};

struct Voice {
  std::shared_ptr<const Samples> samples;
  // Index of the next float in data, not of a frame, so one stereo frame moves it by two.
  size_t position = 0;
  float volume = 1.0f;
  bool loop = false;
  bool paused = false;
};

}  // namespace

struct SoundOut::Impl {
  SDL_AudioDeviceID device = 0;
  // Touched by the audio thread under the device's lock.
  std::map<const engine::AudioSource*, Voice> voices;
  std::map<std::string, std::shared_ptr<const Samples>> clips;  // nullptr: no such file

  static void Mix(void* self, Uint8* stream, int bytes) {
    auto& impl = *static_cast<Impl*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    const size_t count = static_cast<size_t>(bytes) / sizeof(float);
    std::fill(out, out + count, 0.0f);
    for (auto& [_, v] : impl.voices) {
      if (v.paused || !v.samples || v.samples->data.empty()) continue;
      const auto& data = v.samples->data;
      for (size_t i = 0; i < count; ++i) {
        // Checked before each read, so a loop can wrap within one buffer: with 10 floats, position
        // 8 and a count of 4, it mixes floats 8, 9, 0 and 1. Without loop the voice stays at its
        // end and adds nothing more.
        if (v.position >= data.size()) {
          if (!v.loop) break;
          v.position = 0;
        }
        out[i] += data[v.position++] * v.volume;
      }
    }
    for (size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  }

  std::shared_ptr<const Samples> Load(engine::Engine& engine, const std::string& name) {
    // A null entry counts as found too, so a clip that failed to load is not tried and logged
    // again on each Sync.
    if (auto it = clips.find(name); it != clips.end()) return it->second;
    std::shared_ptr<const Samples> loaded;
    const engine::ContentRoot* content = engine.Services().content;
    const auto path = content ? content->Resolve("Sounds/" + name + ".wav") : std::nullopt;
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (path && SDL_LoadWAV(path->c_str(), &spec, &buffer, &length)) {
      SDL_AudioCVT cvt;
      if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, kChannels, kRate) >= 0) {
        // SDL converts in place, so the buffer needs room for length times len_mult bytes, not
        // just for the input.
        std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(1, cvt.len_mult)));
        std::copy(buffer, buffer + length, work.begin());
        cvt.buf = work.data();
        cvt.len = static_cast<int>(length);
        if (SDL_ConvertAudio(&cvt) == 0) {
          auto s = std::make_shared<Samples>();
          const auto* f = reinterpret_cast<const float*>(work.data());
          // len_cvt is the converted size in bytes: 1000 bytes of 16-bit mono at 44100 Hz become
          // 4000 bytes, which is 1000 floats.
          s->data.assign(f, f + static_cast<size_t>(cvt.len_cvt) / sizeof(float));
          loaded = std::move(s);
        }
      }
      SDL_FreeWAV(buffer);
    }
    if (!loaded) kLog.Warning("no sound for the clip " + name + " (Sounds/" + name + ".wav)");
    clips[name] = loaded;
    return loaded;
  }
};

SoundOut::SoundOut(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Closing the device ends the callbacks before impl_, which Mix reaches through userdata, is
// freed.
SoundOut::~SoundOut() {
  // The audio subsystem stays up, as the video does (see GameWindow).
  if (impl_->device) SDL_CloseAudioDevice(impl_->device);
}

std::unique_ptr<SoundOut> SoundOut::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    kLog.Info(std::string("no audio (") + SDL_GetError() + "); the game is silent");
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = 1024;
  want.callback = &Impl::Mix;
  // The callback keeps this raw address; moving the unique_ptr below does not move the Impl it
  // points to.
  want.userdata = impl.get();
  SDL_AudioSpec got{};
  // With no changes allowed, SDL converts for the hardware itself, so Mix can count on stereo
  // floats at kRate.
  impl->device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (!impl->device) {
    kLog.Info(std::string("no audio device (") + SDL_GetError() + "); the game is silent");
    return nullptr;
  }
  SDL_PauseAudioDevice(impl->device, 0);
  return std::unique_ptr<SoundOut>(new SoundOut(std::move(impl)));
}

size_t SoundOut::VoiceCount() const {
  SDL_LockAudioDevice(impl_->device);
  const size_t n = impl_->voices.size();
  SDL_UnlockAudioDevice(impl_->device);
  return n;
}

void SoundOut::Sync(engine::Engine& engine) {
  std::map<const engine::AudioSource*, Voice> wanted;
  // Only live sources are found, so a destroyed one's voice goes below.
  for (auto* source : engine.FindComponentsOfType<engine::AudioSource>()) {
    if (!source->Clip() || (!source->IsPlaying() && !source->IsPaused())) continue;
    auto samples = impl_->Load(engine, source->Clip()->name);
    if (!samples) continue;
    Voice v;
    v.samples = std::move(samples);
    v.volume = source->Mute() ? 0.0f : source->Volume();
    v.loop = source->Loop();
    v.paused = source->IsPaused();
    // Time is cut to whole frames before the channels are multiplied in, so the index falls on a
    // left sample: 0.5 seconds is frame 22050, float 44100.
    v.position = std::min(v.samples->data.size(), static_cast<size_t>(source->Time() * kRate) * kChannels);
    wanted.emplace(source, std::move(v));
  }
  // The clips were loaded before this lock is taken, so reading a file does not hold up the audio
  // thread.
  SDL_LockAudioDevice(impl_->device);
  for (auto it = impl_->voices.begin(); it != impl_->voices.end();) {
    auto w = wanted.find(it->first);
    // A source gone, stopped, or playing another clip (or from its start again) loses its voice.
    if (w == wanted.end() || w->second.samples != it->second.samples ||
        w->second.position + kRate / 4 * kChannels < it->second.position) {
      // The entry in wanted stays, so the voice starts anew below. The margin is 22050 floats, a
      // quarter of a second: a voice at 100000 survives a wanted 80000 but not 70000.
      it = impl_->voices.erase(it);
      continue;
    }
    // The position is left out on purpose: the voice keeps the audio thread's own count, and small
    // differences from the source's time cause no jump.
    it->second.volume = w->second.volume;
    it->second.loop = w->second.loop;
    it->second.paused = w->second.paused;
    wanted.erase(w);
    ++it;
  }
  for (auto& [source, v] : wanted) impl_->voices.emplace(source, std::move(v));
  SDL_UnlockAudioDevice(impl_->device);
}

}  // namespace device::window
