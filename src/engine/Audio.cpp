/*
 * Steps audio sources and particle effects through game time, maps points between screen and
 * world, and turns the screen into a texture or PNG. Playback is two flags and a position that
 * OnUpdate moves by the frame's deltaTime, leaving out the frame in which Play ran. Camera
 * conversions and captures both take their sizes from Screen::Of. A file capture waits for the end
 * of the frame, then takes the picture, writes it, tells the saved listener and completes its
 * operation.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace engine {
namespace {
// Frame times summed in floating point fall a hair short of whole seconds; a one-second clip
// played for sixty 1/60 frames has ended.
constexpr double kEpsilon = 1e-9;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Audio

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
  // The position refers to the old clip, so it is reset before the new one comes in; the new clip
  // stays silent until Play.
  Stop();
  clip_ = std::move(clip);
}

// An infinite or NaN pitch would carry into the position at the next update, so it becomes 1.
void AudioSource::SetPitch(float pitch) { pitch_ = std::isfinite(pitch) ? pitch : 1.0f; }

// NaN compares false with both bounds and would pass through clamp unchanged, hence the separate
// test.
void AudioSource::SetVolume(float volume) { volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::Play() {
  if (!clip_) {
    Log::Warning("Audio", Owner().Name() + " has no clip to play");
    return;
  }
  if (!IsActiveAndEnabled()) {
    Log::Warning("Audio", Owner().Name() + " cannot play while inactive or disabled");
    return;
  }
  playing_ = true;
  paused_ = false;
  position_ = pitch_ < 0 ? std::max(0.0, clip_->length) : 0.0;
  startedFrame_ = GetEngine().Time().frameCount;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  position_ = 0.0;
}

void AudioSource::Pause() {
  if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::OnStart() {
  if (playOnAwake_ && clip_ && !playing_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnUpdate() {
  if (!playing_ || paused_ || !clip_) return;
  const auto& time = GetEngine().Time();
  // Without this skip, a Play made before this update would count a frame that had already begun,
  // and the clip would end one frame early.
  if (time.frameCount == startedFrame_) return;
  const double length = std::max(0.0, clip_->length);
  position_ += time.deltaTime * pitch_;
  // A pitch of 0 takes the forward test, so a clip with some length holds its position and goes on
  // playing.
  const bool ended = pitch_ >= 0 ? position_ >= length - kEpsilon : position_ <= kEpsilon;
  if (!ended) return;
  if (loop_ && length > 0) {
    // fmod keeps the overshoot and its sign. With a length of 2, forward 2.1 becomes 0.1, while
    // backward -0.1 stays -0.1 and the next line lifts it to 1.9.
    position_ = std::fmod(position_, length);
    if (position_ < 0) position_ += length;
    // A position a hair short of the length is really the start of the next round.
    if (length - position_ < kEpsilon) position_ = 0.0;
    return;
  }
  Stop();
}

// ---------------------------------------------------------------------------------------------
// Particles

void ParticleSystem::Play() {
  if (playing_ && paused_) {
    paused_ = false;
    return;
  }
  if (playing_) return;
  playing_ = true;
  paused_ = false;
  time_ = 0.0;
  // The engine is asked for its frame only while the component is alive; otherwise -1 stands for
  // no starting frame to skip.
  startedFrame_ = IsAlive() ? GetEngine().Time().frameCount : -1;
}

void ParticleSystem::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0.0;
}

void ParticleSystem::Pause() {
  if (playing_) paused_ = true;
}

void ParticleSystem::OnStart() {
  if (playOnAwake_ && !playing_) Play();
}

void ParticleSystem::OnUpdate() {
  if (!playing_ || paused_) return;
  const auto& time = GetEngine().Time();
  if (time.frameCount == startedFrame_) return;
  time_ += time.deltaTime * speed_;
  // A looping effect's time is not wrapped, so it keeps growing past the duration.
  if (!loop_ && time_ >= duration_ - kEpsilon) Stop();
}

// ---------------------------------------------------------------------------------------------
// Screen and camera

Screen::Screen(int width, int height) { SetSize(width, height); }

const Screen& Screen::Of(Engine& engine) {
  static const Screen kDefault;
  const Screen* s = engine.Services().screen;
  return s ? *s : kDefault;
}

void Screen::SetSize(int width, int height) {
  if (width < 1 || height < 1) {
    Log::Error("Screen", "refused screen size " + std::to_string(width) + "x" + std::to_string(height));
    return;
  }
  width_ = width;
  height_ = height;
}

void Screen::SetOrientation(ScreenOrientation orientation) {
  orientation_ = orientation;
  // AutoRotation sets neither flag, so the sides stay. From 1080x1920, LandscapeLeft gives
  // 1920x1080, and LandscapeRight after it swaps nothing because the width is already the longer
  // side.
  const bool wantsLandscape =
      orientation == ScreenOrientation::LandscapeLeft || orientation == ScreenOrientation::LandscapeRight;
  const bool wantsPortrait =
      orientation == ScreenOrientation::Portrait || orientation == ScreenOrientation::PortraitUpsideDown;
  if ((wantsLandscape && height_ > width_) || (wantsPortrait && width_ > height_)) std::swap(width_, height_);
}

Camera* Camera::Main(Engine& engine) {
  for (Camera* c : engine.FindComponentsOfType<Camera>())
    if (c->Enabled()) return c;
  return nullptr;
}

namespace {
struct ViewGeometry {
  float centreX, centreY, unitsPerPixel;
};
// Finds the viewport's centre in pixels and one scale for both axes. With size 5 and a full
// viewport 1920 pixels high, that is 10 / 1920, about 0.0052 units per pixel. A viewport without
// height gives 0, which callers must test before dividing.
ViewGeometry GeometryOf(const Camera& camera, Rect viewport, float orthographicSize) {
  const Screen& screen = Screen::Of(camera.GetEngine());
  const float w = static_cast<float>(screen.Width());
  const float h = static_cast<float>(screen.Height());
  const float viewHeight = viewport.height * h;
  return {(viewport.x + viewport.width / 2) * w, (viewport.y + viewport.height / 2) * h,
          viewHeight > 0 ? 2 * orthographicSize / viewHeight : 0.0f};
}
}  // namespace

// On a 1080x1920 screen with size 5 and the camera at the origin, pixel (540, 1920) is the middle
// of the top edge and maps to x 0, y 5.
Vector3 Camera::ScreenToWorldPoint(Vector3 p) const {
  const auto g = GeometryOf(*this, viewport_, orthographicSize_);
  const Vector3 eye = Owner().LocalPosition();
  return {eye.x + (p.x - g.centreX) * g.unitsPerPixel, eye.y + (p.y - g.centreY) * g.unitsPerPixel, eye.z + p.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 p) const {
  const auto g = GeometryOf(*this, viewport_, orthographicSize_);
  const Vector3 eye = Owner().LocalPosition();
  // With no scale to divide by, every point lands on the viewport's centre, keeping its depth.
  if (g.unitsPerPixel <= 0) return {g.centreX, g.centreY, p.z - eye.z};
  return {g.centreX + (p.x - eye.x) / g.unitsPerPixel, g.centreY + (p.y - eye.y) / g.unitsPerPixel, p.z - eye.z};
}

// ---------------------------------------------------------------------------------------------
// Capture

std::shared_ptr<Texture> ScreenCapture::CaptureToTexture(Engine& engine) {
  const Screen& screen = Screen::Of(engine);
  return CaptureToTexture(engine, RectInt{0, 0, screen.Width(), screen.Height()});
}

std::shared_ptr<Texture> ScreenCapture::CaptureToTexture(Engine& engine, RectInt area) {
  const Screen& screen = Screen::Of(engine);
  // Each far edge is clamped no lower than its near edge, so the size cannot go negative. An x of
  // -10 with width 30 gives left 0 and right 20: the part off screen is cut away, not shifted.
  const int left = std::clamp(area.x, 0, screen.Width());
  const int bottom = std::clamp(area.y, 0, screen.Height());
  const int right = std::clamp(area.x + std::max(area.width, 0), left, screen.Width());
  const int top = std::clamp(area.y + std::max(area.height, 0), bottom, screen.Height());
  auto texture = std::make_shared<Texture>(right - left, top - bottom, "ScreenCapture");
  if (texture->Pixels().empty()) return texture;
  if (const auto& painter = screen.GetPainter()) {
    const auto picture = painter();
    // The row offsets below are worked out from the screen's size, so a picture of another size
    // would be read at the wrong places or past its end.
    if (picture && picture->Width() == screen.Width() && picture->Height() == screen.Height()) {
      // The area counts its rows from the bottom; the picture's first row is the top one.
      const size_t rowBytes = static_cast<size_t>(right - left) * 4;
      for (int row = 0; row < top - bottom; ++row) {
        // On a screen 100 high with bottom 10 and top 30, row 0 reads picture row 70 and row 19
        // reads row 89, so the result also has its top row first.
        const size_t from = (static_cast<size_t>(screen.Height() - top + row) * static_cast<size_t>(screen.Width()) +
                             static_cast<size_t>(left)) * 4;
        std::memcpy(texture->Pixels().data() + static_cast<size_t>(row) * rowBytes, picture->Pixels().data() + from,
                    rowBytes);
      }
      return texture;
    }
    if (picture)
      Log::Warning("ScreenCapture",
                   "the front end drew a picture of another size than the screen's; captured the background");
  }
  const Camera* camera = Camera::Main(engine);
  const Color fill = camera ? camera->BackgroundColor() : Color::Black();
  // This first pixel is the seed that the copying below spreads. Its alpha is forced to 1, so the
  // capture is opaque whatever the background's alpha.
  texture->SetPixel(0, 0, Color{fill.r, fill.g, fill.b, 1.0f});
  auto& pixels = texture->Pixels();
  // Doubling copies: a full screen is filled in a few dozen block moves.
  for (size_t filled = 4; filled < pixels.size(); filled *= 2)
    std::memcpy(pixels.data() + filled, pixels.data(), std::min(filled, pixels.size() - filled));
  return texture;
}

namespace {
ScreenCapture::SavedListener& SavedListenerSlot() {
  // One slot serves the whole process, so captures from any engine reach the same listener.
  static ScreenCapture::SavedListener listener;
  return listener;
}
}  // namespace

Subscription ScreenCapture::OnSaved(SavedListener listener) {
  SavedListenerSlot() = std::move(listener);
  return Subscription([] { SavedListenerSlot() = nullptr; });
}

AsyncOperation<bool> ScreenCapture::CaptureToFile(Engine& engine, std::filesystem::path path) {
  AsyncOperation<bool> done;
  if (path.empty()) {
    Log::Error("ScreenCapture", "no file named for the capture");
    // Even an early failure completes at the end of the frame, as a real capture does, so the
    // caller holds the operation before its result arrives.
    engine.AtEndOfFrame(engine.Scope(), [done] { done.Complete(false); });
    return done;
  }
  if (path.is_relative()) {
    const AppInfo* app = engine.Services().app;
    if (!app || app->persistentDataPath.empty()) {
      Log::Error("ScreenCapture", "no data directory for " + path.string());
      engine.AtEndOfFrame(engine.Scope(), [done] { done.Complete(false); });
      return done;
    }
    path = app->persistentDataPath / path;
  }
  // The frame is finished being drawn at its end, so that is when the picture is taken.
  Engine* e = &engine;
  // The path is already resolved and is copied in, as is the operation, since this function has
  // returned by the time the work runs.
  engine.AtEndOfFrame(engine.Scope(), [e, path, done] {
    auto picture = CaptureToTexture(*e);
    const bool ok = WritePng(*picture, path);
    if (ok) {
      Log::Info("ScreenCapture", std::to_string(picture->Width()) + "x" + std::to_string(picture->Height()) +
                " screen captured to " + path.string());
      // The listener hears of the file once it is written but before the operation completes;
      // failed writes are not reported to it.
      if (const auto& saved = SavedListenerSlot()) saved(path, picture->Width(), picture->Height());
    } else {
      Log::Error("ScreenCapture", "cannot write " + path.string());
    }
    done.Complete(ok);
  });
  return done;
}

AsyncOperation<bool> ScreenCapture::CaptureToFile(std::filesystem::path path) {
  if (Engine* engine = Engine::Current()) return CaptureToFile(*engine, std::move(path));
  Log::Error("ScreenCapture", "no engine is running");
  AsyncOperation<bool> failed;
  // With no engine there is no end of frame to wait for, so this operation is already complete
  // when returned.
  failed.Complete(false);
  return failed;
}

}  // namespace engine
