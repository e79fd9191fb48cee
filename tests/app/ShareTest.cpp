// Sharing on the simulated Android device: the share button's capture and intent, every extra
// and the chooser, the address form by API level, and a failing Android call.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "device/sim/SimulatedJavaBridge.h"
#include "engine/Texture.h"
#include "game/GameConsts.h"
#include "game/ShareButton.h"
#include "services/StagehandNativeShare.h"
#include "services/TwitterView.h"
#include "support/TestWorld.h"

namespace {

using device::sim::SimulatedIntent;
using device::sim::SimulatedJavaBridge;

// The lambda keeps `out`, the address of the caller's pointer, so that pointer must still exist
// when the factory runs. The returned unique_ptr hands ownership over; what `out` receives is a
// plain view of the bridge.
engine::DeviceParts SimulatedDevice(SimulatedJavaBridge** out, int apiLevel) {
  engine::DeviceParts parts;
  parts.javaBridge = [out, apiLevel](engine::Engine& engine, const engine::ContentRoot&) {
    device::sim::SimulatedDeviceSettings settings;
    settings.apiLevel = apiLevel;
    auto bridge = std::make_unique<SimulatedJavaBridge>(engine, settings);
    *out = bridge.get();
    return std::unique_ptr<engine::IJavaBridge>(std::move(bridge));
  };
  return parts;
}

struct Device {
  explicit Device(int apiLevel = 30) : world(SimulatedDevice(&bridge, apiLevel)) {}
  // The intent inside the chooser the activity was started with.
  const SimulatedIntent& Shared() {
    // Returned when a check fails, so the caller still has an intent to read: EXPECT lets the test
    // go on, and ASSERT cannot be used in a function that returns a value. Static, because a
    // reference to it leaves the function.
    static const SimulatedIntent none;
    EXPECT_EQ(bridge->StartedIntents().size(), 1u);
    if (bridge->StartedIntents().empty()) return none;
    const SimulatedIntent& chooser = *bridge->StartedIntents().back();
    EXPECT_EQ(chooser.action, "android.intent.action.CHOOSER");
    const engine::JavaValue* inner = chooser.Extra("android.intent.extra.INTENT");
    const SimulatedIntent* target = inner ? SimulatedJavaBridge::IntentOf(*inner) : nullptr;
    EXPECT_NE(target, nullptr);
    return target ? *target : none;
  }
  // A missing extra and one that is not a string both give "(none)", which keeps an extra that is
  // present but empty apart from one that was left out.
  static std::string Text(const engine::JavaValue* value) {
    const auto* text = value ? std::get_if<std::string>(value) : nullptr;
    return text ? *text : "(none)";
  }

  // Declared before `world` so that its null initializer runs first; the other way round it would
  // overwrite a pointer the factory stored while `world` was being constructed.
  SimulatedJavaBridge* bridge = nullptr;
  testing_support::TestWorld world;
};

TEST(ShareTest, TheShareButtonCapturesTheScreenAndSharesItASecondLater) {
  Device d;
  auto& object = d.world.Engine().CreateObject("Share");
  auto* button = object.AddComponent<engine::Button>();
  // The object is built by hand, so the reference is filled in by field name, before the first
  // frame runs.
  engine::SetFieldTarget(*object.AddComponent<ShareButton>(), "_button", button);
  d.world.RunFrames(1);
  button->Click();
  d.world.RunFrames(2);

  const auto image = d.world.DataDir() / "image.png";
  ASSERT_TRUE(std::filesystem::exists(image));
  auto picture = engine::LoadImageFile(image);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), d.world.Screen().Width());
  EXPECT_EQ(picture->Height(), d.world.Screen().Height());
  // After two frames the capture is on disk but nothing is shared yet; the intent appears during
  // the further second.
  EXPECT_TRUE(d.bridge->StartedIntents().empty());

  d.world.Advance(1.0);
  const SimulatedIntent& shared = d.Shared();
  EXPECT_EQ(shared.action, "android.intent.action.SEND");
  EXPECT_EQ(shared.type, "image/png");
  EXPECT_EQ(Device::Text(shared.Extra("android.intent.extra.TEXT")), "星辰手记\t" + GameConsts::GAME_INFO_URL());
  EXPECT_EQ(TwitterView::GetScreenCaptureUrl(), d.world.DataDir().string() + "/image.png");
  const auto& chooser = *d.bridge->StartedIntents().back();
  // The title extra is there and empty; had it been left out, Text would give "(none)".
  EXPECT_EQ(Device::Text(chooser.Extra("android.intent.extra.TITLE")), "");
  // Compares addresses: both extras must lead to the same intent object, not to two equal ones.
  EXPECT_EQ(SimulatedJavaBridge::IntentOf(*chooser.Extra("android.intent.extra.EXTRA_INITIAL_INTENTS")),
            SimulatedJavaBridge::IntentOf(*chooser.Extra("android.intent.extra.INTENT")));
  // What the transcript prints.
  ASSERT_FALSE(d.bridge->Dialogs().empty());
  // rfind from position 0 can match just at the start, so this is a prefix test.
  EXPECT_EQ(device::sim::DescribeDialog(d.bridge->Dialogs().back()).rfind("[share sheet] android.intent.action.CHOOSER", 0), 0u);
}

// Levels 24 and 23 are the two sides of the switch. The content form keeps the file name, so
// /data/shot.png ends as shot.png under the provider, while the file form keeps the whole path.
TEST(ShareTest, TheImageTravelsAsAContentAddressFromApiLevelTwentyFourAndAsAFileBelow) {
  const std::pair<int, std::string> cases[] = {
      {24, "content://com.lumora.starnotes.fileprovider/shot.png"},
      {30, "content://com.lumora.starnotes.fileprovider/shot.png"},
      {23, "file:///data/shot.png"},
  };
  for (const auto& [level, address] : cases) {
    SCOPED_TRACE(level);
    // Shared expects exactly one started intent, so each level gets its own device.
    Device d(level);
    TwitterView::Share("t", "u", "/data/shot.png");
    const SimulatedIntent& shared = d.Shared();
    const engine::JavaValue* stream = shared.Extra("android.intent.extra.STREAM");
    ASSERT_NE(stream, nullptr);
    EXPECT_NE(SimulatedJavaBridge::DescribeIntent(shared).find("android.intent.extra.STREAM=" + address),
              std::string::npos)
        << SimulatedJavaBridge::DescribeIntent(shared);
  }
}

TEST(ShareTest, WithoutAnImageTheTypeIsPlainTextAndAnEmptyTextIsLeftOut) {
  {
    Device d;
    TwitterView::Share("hello");
    const SimulatedIntent& shared = d.Shared();
    EXPECT_EQ(shared.type, "text/plain");
    EXPECT_EQ(Device::Text(shared.Extra("android.intent.extra.TEXT")), "hello");
    EXPECT_EQ(shared.Extra("android.intent.extra.STREAM"), nullptr);
  }
  // A new device, since a second share on the first would break Shared's count of one.
  Device d;
  TwitterView::Share("");
  EXPECT_EQ(d.Shared().Extra("android.intent.extra.TEXT"), nullptr);
}

TEST(ShareTest, AFailingAndroidCallReachesTheCaller) {
  Device d;
  // The failure is planted in the step that wraps the send intent, before the activity is started.
  // The exception must therefore pass through Share, and no started intent may be left behind.
  d.bridge->Class("android.content.Intent")->SetFailure("createChooser", "ActivityNotFoundException");
  EXPECT_THROW(TwitterView::Share("t", "u", "/x.png"), engine::JavaException);
  EXPECT_TRUE(d.bridge->StartedIntents().empty());
}

TEST(ShareTest, OffTheDeviceTheShareButtonReportsAndGoesOn) {
  // A plain world, without the simulated bridge that Device installs. The failed share must end as
  // a log line and not as an exception out of Advance.
  testing_support::TestWorld world;
  auto& object = world.Engine().CreateObject("Share");
  auto* button = object.AddComponent<engine::Button>();
  engine::SetFieldTarget(*object.AddComponent<ShareButton>(), "_button", button);
  world.RunFrames(1);
  button->Click();
  // Longer than the second the button waits between capture and share, so the attempt has been
  // made.
  world.Advance(1.2);
  EXPECT_TRUE(world.Logged("[ShareButton]the share sheet did not open"));
}

}  // namespace

namespace native_share {

using com::lumora::stagehand::StagehandNativeShare;

// Deriving from Device means the world and its bridge exist before the constructor body spawns the
// component into that world.
struct NativeShare : Device {
  NativeShare() { share = testing_support::Spawn<StagehandNativeShare>(world.Engine(), "NativeShare"); }
  std::filesystem::path Picture() const { return world.DataDir() / "datas" / "screencapture.jpg"; }
  StagehandNativeShare* share = nullptr;
};

TEST(NativeShareTest, AScreenshotIsEncodedAsJpegAndSharedWithTheTitledText) {
  NativeShare n;
  n.world.RunFrames(1);
  n.share->ShareScreenShot("标题", "说明", "https://example.invalid/");
  // The "datas" directory does not exist yet in this world, so the component has to create it and
  // says so.
  EXPECT_TRUE(n.world.Logged("create temp screenshot directory"));
  n.world.RunFrames(2);
  ASSERT_TRUE(std::filesystem::exists(n.Picture()));
  std::ifstream file(n.Picture(), std::ios::binary);
  char magic[2] = {};
  file.read(magic, 2);
  EXPECT_EQ(static_cast<unsigned char>(magic[0]), 0xFF);  // a JPEG's start-of-image marker
  EXPECT_EQ(static_cast<unsigned char>(magic[1]), 0xD8);
  auto picture = engine::LoadImageFile(n.Picture());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), n.world.Screen().Width());
  EXPECT_TRUE(n.bridge->Dialogs().empty());  // the picture settles first

  n.world.Advance(0.3);
  ASSERT_EQ(n.bridge->Dialogs().size(), 1u);
  // The title goes in brackets on a line of its own; the description and the address follow,
  // joined by a space.
  EXPECT_EQ(n.bridge->Dialogs()[0].text, "【标题】\n说明 https://example.invalid/");
  EXPECT_EQ(n.bridge->Dialogs()[0].imagePath, n.Picture().string());
}

TEST(NativeShareTest, AGivenPictureIsSharedInsteadAndAnEmptyTitleIsLeftOut) {
  NativeShare n;
  // Made beforehand, so the component has no directory to create and the log line checked below
  // must be absent.
  std::filesystem::create_directories(n.world.DataDir() / "datas");
  n.world.RunFrames(1);
  // The size differs from the screen's, which lets the written file show whether the texture or a
  // screenshot was used.
  auto texture = std::make_shared<engine::Texture>(64, 32, "given");
  n.share->ShareTexture("", "说明", "u", texture);
  n.world.Advance(0.5);
  EXPECT_FALSE(n.world.Logged("create temp screenshot directory"));
  auto picture = engine::LoadImageFile(n.Picture());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 64);
  EXPECT_EQ(picture->Height(), 32);
  ASSERT_EQ(n.bridge->Dialogs().size(), 1u);
  // With an empty title the brackets and the line break go too, leaving description, space and
  // address.
  EXPECT_EQ(n.bridge->Dialogs()[0].text, "说明 u");

  // Without a picture: a screenshot.
  n.share->ShareTexture("", "d", "u", nullptr);
  // The second share writes to the same path, so the width changing from 64 to the screen's proves
  // the file was replaced.
  n.world.Advance(0.5);
  EXPECT_EQ(engine::LoadImageFile(n.Picture())->Width(), n.world.Screen().Width());
}

TEST(NativeShareTest, TheEditorWritesThePictureButOpensNoDialog) {
  NativeShare n;
  n.world.App().platform = engine::RuntimePlatform::Editor;
  n.world.RunFrames(1);
  n.share->ShareScreenShot("t", "d", "u");
  // Longer than the 0.3 seconds after which the device test sees its dialog, so an empty list here
  // does not just mean it was read too early.
  n.world.Advance(0.5);
  EXPECT_TRUE(std::filesystem::exists(n.Picture()));
  EXPECT_TRUE(n.bridge->Dialogs().empty());
}

}  // namespace native_share
