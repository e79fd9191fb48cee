#pragma once
// What plays, shows and is captured without a renderer on this machine: audio sources that keep
// their place in game time, particle effects, the camera, the screen the host reports, and
// screen capture to a file.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/Subscription.h"
#include "engine/Texture.h"

namespace engine {

class Engine;

struct AudioClip {
  std::string name;
  double length = 0.0;  // seconds at pitch 1
};

// Plays a clip in game time: position moves by pitch seconds per second (backwards for a negative
// pitch); a clip that is not looping stops at its end. Paused sources keep their position.
class AudioSource : public Component {
  SN_COMPONENT(AudioSource)
 public:
  const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }
  // Stops what was playing.
  void SetClip(std::shared_ptr<const AudioClip> clip);
  float Pitch() const { return pitch_; }
  void SetPitch(float pitch);
  float Volume() const { return volume_; }
  // Clamped to 0..1.
  void SetVolume(float volume);
  bool Loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  bool Mute() const { return mute_; }
  void SetMute(bool mute) { mute_ = mute; }
  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

  // From the start (the end for a negative pitch). Logged and ignored without a clip or while
  // the source is inactive or disabled.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool IsPlaying() const { return playing_ && !paused_; }
  bool IsPaused() const { return playing_ && paused_; }
  // Seconds into the clip.
  double Time() const { return position_; }

  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;

 private:
  std::shared_ptr<const AudioClip> clip_;
  float pitch_ = 1.0f;
  float volume_ = 1.0f;
  bool loop_ = false;
  bool mute_ = false;
  bool playOnAwake_ = false;
  bool playing_ = false;
  bool paused_ = false;
  double position_ = 0.0;
  int64_t startedFrame_ = -1;  // the frame Play ran in does not move the position
};

// A particle effect: plays for its duration (looping ones until stopped) at its simulation speed.
class ParticleSystem : public Component {
  SN_COMPONENT(ParticleSystem)
 public:
  double Duration() const { return duration_; }
  void SetDuration(double seconds) { duration_ = seconds > 0 ? seconds : 0.0; }
  bool Loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  float SimulationSpeed() const { return speed_; }
  // Negative speeds are taken as 0.
  void SetSimulationSpeed(float speed) { speed_ = speed > 0 ? speed : 0.0f; }
  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

  // Resumes a paused effect, otherwise starts from the beginning.
  void Play();
  void Stop();
  void Pause();
  bool IsPlaying() const { return playing_ && !paused_; }
  bool IsPaused() const { return playing_ && paused_; }
  bool IsStopped() const { return !playing_; }
  double Time() const { return time_; }

  void OnStart() override;
  void OnUpdate() override;

 private:
  double duration_ = 5.0;
  bool loop_ = true;
  float speed_ = 1.0f;
  bool playOnAwake_ = true;
  bool playing_ = false;
  bool paused_ = false;
  double time_ = 0.0;
  int64_t startedFrame_ = -1;
};

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

// The screen the host reports.
class Screen {
 public:
  Screen() = default;
  Screen(int width, int height);

  // The host's screen for that engine; without one, a default portrait screen of 1080 x 1920.
  static const Screen& Of(Engine& engine);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Sizes below 1 are refused with a log line.
  void SetSize(int width, int height);
  ScreenOrientation Orientation() const { return orientation_; }
  // Turning between portrait and landscape swaps the sides, as the device would; AutoRotation
  // leaves them as they are.
  void SetOrientation(ScreenOrientation orientation);
  // Wider than high.
  bool IsLandscape() const { return width_ > height_; }

  // What the screen shows now, drawn by a front end that draws (top row first, of the screen's
  // size; nullptr when it cannot now). Without a picture, captures are the main camera's
  // background colour.
  using Painter = std::function<std::shared_ptr<Texture>()>;
  void SetPainter(Painter painter) { painter_ = std::move(painter); }
  const Painter& GetPainter() const { return painter_; }

 private:
  int width_ = 1080;
  int height_ = 1920;
  ScreenOrientation orientation_ = ScreenOrientation::Portrait;
  Painter painter_;
};

// An orthographic camera looking along +z from its object's position.
class Camera : public Component {
  SN_COMPONENT(Camera)
 public:
  // The first active, enabled camera, or nullptr.
  static Camera* Main(Engine& engine);

  // Fractions of the screen.
  Rect Viewport() const { return viewport_; }
  void SetViewport(Rect viewport) { viewport_ = viewport; }
  // Half the height of the view in world units.
  float OrthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size) { orthographicSize_ = size > 0 ? size : orthographicSize_; }
  engine::Color BackgroundColor() const { return background_; }
  void SetBackgroundColor(engine::Color color) { background_ = color; }
  Vector3 Forward() const { return {0.0f, 0.0f, 1.0f}; }

  // Pixels (origin at the bottom left) to world units; z is the distance in front of the camera.
  Vector3 ScreenToWorldPoint(Vector3 screenPoint) const;
  Vector3 WorldToScreenPoint(Vector3 worldPoint) const;

 private:
  Rect viewport_{0.0f, 0.0f, 1.0f, 1.0f};
  float orthographicSize_ = 5.0f;
  engine::Color background_{0.19f, 0.30f, 0.47f, 1.0f};
};

// There is no renderer here: a capture is an image of the screen's size filled with the main
// camera's background colour (black without a camera).
class ScreenCapture {
 public:
  // Written at the end of the frame as PNG; a relative path lands in the persistent data
  // directory. Completes with whether the file was written.
  static AsyncOperation<bool> CaptureToFile(Engine& engine, std::filesystem::path path);
  static AsyncOperation<bool> CaptureToFile(std::filesystem::path path);
  // The picture now.
  static std::shared_ptr<Texture> CaptureToTexture(Engine& engine);
  // The part of the picture inside the pixel rectangle, clipped to the screen (an empty
  // texture when nothing of it is on screen).
  static std::shared_ptr<Texture> CaptureToTexture(Engine& engine, RectInt area);
  // Told of every capture written to a file, until the subscription ends (one listener at a time).
  using SavedListener = std::function<void(const std::filesystem::path& file, int width, int height)>;
  static Subscription OnSaved(SavedListener listener);
};

}  // namespace engine
