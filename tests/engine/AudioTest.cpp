// Audio and particles in game time, the screen and camera, screen capture, and pointer input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Texture.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// Frames of play until a one-second clip stops (-1: still playing after five seconds).
int FramesUntilStopped(float pitch, bool loop) {
  TestWorld world;
  auto* source = world.Engine().CreateObject("Voice").AddComponent<AudioSource>();
  source->SetClip(std::make_shared<AudioClip>(AudioClip{"voice_001", 1.0}));
  source->SetPitch(pitch);
  source->SetLoop(loop);
  world.RunFrames(1);
  source->Play();
  for (int frame = 1; frame <= 300; ++frame) {
    world.RunFrames(1);
    if (!source->IsPlaying()) return frame;
  }
  return -1;
}

TEST(AudioTest, ClipPlaysForItsLengthOverItsPitch) {
  struct Case {
    float pitch;
    bool loop;
    int frames;
  };
  const std::vector<Case> cases = {
      {1.0f, false, 60}, {2.0f, false, 30}, {0.5f, false, 120}, {-1.0f, false, 60}, {1.0f, true, -1}, {0.0f, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("pitch " + std::to_string(c.pitch) + (c.loop ? " looping" : ""));
    EXPECT_EQ(FramesUntilStopped(c.pitch, c.loop), c.frames);
  }
}

TEST(AudioTest, PausedSourceKeepsItsPositionAndGameTimeRules) {
  TestWorld world;
  auto* source = world.Engine().CreateObject("Voice").AddComponent<AudioSource>();
  source->SetClip(std::make_shared<AudioClip>(AudioClip{"voice_002", 1.0}));
  world.RunFrames(1);
  source->Play();
  world.RunFrames(30);
  source->Pause();
  EXPECT_FALSE(source->IsPlaying());
  world.RunFrames(120);
  EXPECT_NEAR(source->Time(), 0.5, 1e-9);
  source->UnPause();
  world.Engine().SetTimeScale(0);
  world.RunFrames(120);
  EXPECT_TRUE(source->IsPlaying()) << "stopped game time holds the clip";
  world.Engine().SetTimeScale(1);
  world.RunFrames(30);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->Time(), 0.0);

  // Playing needs a clip and an active source.
  source->Owner().SetActive(false);
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(world.Logged("[Audio]Voice cannot play while inactive or disabled"));
}

TEST(AudioTest, ParticlesRunForTheirDurationAtTheirSpeed) {
  TestWorld world;
  auto* effect = world.Engine().CreateObject("Sparkle").AddComponent<ParticleSystem>();
  effect->SetLoop(false);
  effect->SetDuration(1.0);
  effect->SetSimulationSpeed(2.0f);
  world.RunFrames(1);  // plays on start
  ASSERT_TRUE(effect->IsPlaying());
  world.RunFrames(15);
  effect->Pause();
  world.RunFrames(60);
  EXPECT_NEAR(effect->Time(), 0.5, 1e-9);
  effect->Play();  // resumes
  world.RunFrames(15);
  EXPECT_TRUE(effect->IsStopped());
}

TEST(ScreenTest, OrientationTurnsTheScreenAndCameraMapsPixels) {
  Screen screen(1080, 1920);
  EXPECT_FALSE(screen.IsLandscape());
  screen.SetOrientation(ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(screen.Width(), 1920);
  EXPECT_TRUE(screen.IsLandscape());
  screen.SetOrientation(ScreenOrientation::AutoRotation);
  EXPECT_TRUE(screen.IsLandscape());
  screen.SetOrientation(ScreenOrientation::PortraitUpsideDown);
  EXPECT_EQ(screen.Height(), 1920);
  screen.SetSize(0, 100);
  EXPECT_EQ(screen.Width(), 1080) << "refused";

  TestWorld world;
  screen.SetSize(400, 800);
  world.Engine().Services().screen = &screen;
  auto& eye = world.Engine().CreateObject("Main Camera");
  eye.SetLocalPosition({10, 0, -10});
  auto* camera = eye.AddComponent<Camera>();
  camera->SetOrthographicSize(5);
  EXPECT_EQ(Camera::Main(world.Engine()), camera);
  // 800 pixels span 10 units: the centre is the camera, the top edge 5 units up.
  EXPECT_EQ(camera->ScreenToWorldPoint({200, 400, 10}), (Vector3{10, 0, 0}));
  EXPECT_EQ(camera->ScreenToWorldPoint({400, 800, 10}), (Vector3{12.5f, 5, 0}));
  EXPECT_EQ(camera->WorldToScreenPoint({12.5f, 5, 0}), (Vector3{400, 800, 10}));
  EXPECT_EQ(camera->Forward(), (Vector3{0, 0, 1}));
}

TEST(ScreenCaptureTest, CaptureWritesAPngOfTheScreenSizeAtTheEndOfTheFrame) {
  TestWorld world;
  Screen screen(64, 36);
  world.Engine().Services().screen = &screen;
  world.Engine().CreateObject("Main Camera").AddComponent<Camera>()->SetBackgroundColor(Color{1, 0, 0, 1});
  const auto file = world.DataDir() / "image.png";

  auto done = ScreenCapture::CaptureToFile(world.Engine(), "image.png");  // relative: the data directory
  EXPECT_FALSE(std::filesystem::exists(file));
  world.RunFrames(1);
  ASSERT_TRUE(done.IsDone());
  EXPECT_TRUE(done.Result());
  auto picture = LoadImageFile(file);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 64);
  EXPECT_EQ(picture->Height(), 36);
  EXPECT_EQ(picture->GetPixel(63, 35), (Color{1, 0, 0, 1}));
  EXPECT_TRUE(world.Logged("[ScreenCapture]64x36 screen captured to " + file.string()));

  // A directory that cannot be written reports failure instead of success.
  auto blocked = ScreenCapture::CaptureToFile(world.Engine(), file / "inside-a-file.png");
  world.RunFrames(1);
  ASSERT_TRUE(blocked.IsDone());
  EXPECT_FALSE(blocked.Result());
}

// A part of the screen is captured in the camera's colour to its last pixel, clipped to the
// screen; a part off the screen gives an empty picture.
TEST(ScreenCaptureTest, APartOfTheScreenIsClippedToIt) {
  TestWorld world;
  Screen screen(64, 36);
  world.Engine().Services().screen = &screen;
  world.Engine().CreateObject("Main Camera").AddComponent<Camera>()->SetBackgroundColor(Color{0, 0, 1, 1});
  auto part = ScreenCapture::CaptureToTexture(world.Engine(), RectInt{10, 6, 33, 50});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->Width(), 33);
  EXPECT_EQ(part->Height(), 30);
  EXPECT_EQ(part->GetPixel(0, 0), (Color{0, 0, 1, 1}));
  EXPECT_EQ(part->GetPixel(32, 29), (Color{0, 0, 1, 1}));
  EXPECT_EQ(part->GetPixel(17, 13), (Color{0, 0, 1, 1}));
  auto off = ScreenCapture::CaptureToTexture(world.Engine(), RectInt{70, 0, 10, 10});
  ASSERT_TRUE(off);
  EXPECT_EQ(off->Width(), 0);
}

// With a front end that draws, a capture is its picture: the area counts rows from the bottom,
// the picture from the top. A picture of another size is not used.
TEST(ScreenCaptureTest, AFrontEndsPictureIsWhatIsCaptured) {
  TestWorld world;
  Screen screen(4, 3);
  world.Engine().Services().screen = &screen;
  world.Engine().CreateObject("Main Camera").AddComponent<Camera>()->SetBackgroundColor(Color{0, 0, 1, 1});
  // Each pixel's red is its column, green its row from the top, in 1/255 steps.
  auto picture = std::make_shared<Texture>(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) picture->SetPixel(x, y, Color{x / 255.0f, y / 255.0f, 0, 1});
  screen.SetPainter([&picture] { return picture; });
  // Columns 1..2 of the bottom two rows: the picture's rows 1 and 2.
  auto part = ScreenCapture::CaptureToTexture(world.Engine(), RectInt{1, 0, 2, 2});
  ASSERT_TRUE(part);
  ASSERT_EQ(part->Width(), 2);
  ASSERT_EQ(part->Height(), 2);
  EXPECT_EQ(part->GetPixel(0, 0), picture->GetPixel(1, 1));
  EXPECT_EQ(part->GetPixel(1, 1), picture->GetPixel(2, 2));
  EXPECT_EQ(ScreenCapture::CaptureToTexture(world.Engine())->Pixels(), picture->Pixels());

  picture = std::make_shared<Texture>(2, 2);
  EXPECT_EQ(ScreenCapture::CaptureToTexture(world.Engine())->GetPixel(3, 2), (Color{0, 0, 1, 1}));
  EXPECT_TRUE(world.Logged("a picture of another size than the screen's"));
  picture = nullptr;  // a front end that cannot draw now
  EXPECT_EQ(ScreenCapture::CaptureToTexture(world.Engine())->GetPixel(0, 0), (Color{0, 0, 1, 1}));
}

TEST(InputTest, PressAndReleaseAreInputOfTheNextFrameAndLastOneFrame) {
  TestWorld world;
  Input input(world.Engine());
  input.Press({10, 20});
  EXPECT_FALSE(input.PointerDown());
  world.RunFrames(1);
  EXPECT_TRUE(input.PointerDown());
  EXPECT_TRUE(input.PointerHeld());
  EXPECT_EQ(input.PointerPosition(), (Vector2{10, 20}));
  world.RunFrames(1);
  EXPECT_FALSE(input.PointerDown());
  EXPECT_TRUE(input.PointerHeld());
  input.Release({30, 40});
  world.RunFrames(1);
  EXPECT_TRUE(input.PointerUp());
  EXPECT_FALSE(input.PointerHeld());
  world.RunFrames(1);
  EXPECT_FALSE(input.PointerUp());

  // A tap within one frame is seen as both down and up in that frame.
  input.Press({1, 1});
  input.Release({1, 1});
  input.KeyDown(KeyCode::Escape);
  world.RunFrames(1);
  EXPECT_TRUE(input.PointerDown());
  EXPECT_TRUE(input.PointerUp());
  EXPECT_FALSE(input.PointerHeld());
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape));
  world.RunFrames(1);
  EXPECT_FALSE(input.GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(input.GetKey(KeyCode::Escape));
}

}  // namespace
