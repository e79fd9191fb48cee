// Sharing on the simulated Android device: the share button's capture and intent, every extra
// and the chooser, the address form by API level, and a failing Android call.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device/sim/SimulatedJavaBridge.h"
#include "engine/Texture.h"
#include "game/GameConsts.h"
#include "game/ShareButton.h"
#include "services/TwitterView.h"
#include "support/TestWorld.h"

namespace {

using device::sim::SimulatedIntent;
using device::sim::SimulatedJavaBridge;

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
  static std::string Text(const engine::JavaValue* value) {
    const auto* text = value ? std::get_if<std::string>(value) : nullptr;
    return text ? *text : "(none)";
  }

  SimulatedJavaBridge* bridge = nullptr;
  testing_support::TestWorld world;
};

TEST(ShareTest, TheShareButtonCapturesTheScreenAndSharesItASecondLater) {
  Device d;
  auto& object = d.world.Engine().CreateObject("Share");
  auto* button = object.AddComponent<engine::Button>();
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
  EXPECT_TRUE(d.bridge->StartedIntents().empty());

  d.world.Advance(1.0);
  const SimulatedIntent& shared = d.Shared();
  EXPECT_EQ(shared.action, "android.intent.action.SEND");
  EXPECT_EQ(shared.type, "image/png");
  EXPECT_EQ(Device::Text(shared.Extra("android.intent.extra.TEXT")), "星辰手记\t" + GameConsts::GAME_INFO_URL());
  EXPECT_EQ(TwitterView::GetScreenCaptureUrl(), d.world.DataDir().string() + "/image.png");
  const auto& chooser = *d.bridge->StartedIntents().back();
  EXPECT_EQ(Device::Text(chooser.Extra("android.intent.extra.TITLE")), "");
  EXPECT_EQ(SimulatedJavaBridge::IntentOf(*chooser.Extra("android.intent.extra.EXTRA_INITIAL_INTENTS")),
            SimulatedJavaBridge::IntentOf(*chooser.Extra("android.intent.extra.INTENT")));
  // What the transcript prints.
  ASSERT_FALSE(d.bridge->Dialogs().empty());
  EXPECT_EQ(device::sim::DescribeDialog(d.bridge->Dialogs().back()).rfind("[share sheet] android.intent.action.CHOOSER", 0), 0u);
}

TEST(ShareTest, TheImageTravelsAsAContentAddressFromApiLevelTwentyFourAndAsAFileBelow) {
  const std::pair<int, std::string> cases[] = {
      {24, "content://com.lumora.starnotes.fileprovider/shot.png"},
      {30, "content://com.lumora.starnotes.fileprovider/shot.png"},
      {23, "file:///data/shot.png"},
  };
  for (const auto& [level, address] : cases) {
    SCOPED_TRACE(level);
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
  Device d;
  TwitterView::Share("");
  EXPECT_EQ(d.Shared().Extra("android.intent.extra.TEXT"), nullptr);
}

TEST(ShareTest, AFailingAndroidCallReachesTheCaller) {
  Device d;
  d.bridge->Class("android.content.Intent")->SetFailure("createChooser", "ActivityNotFoundException");
  EXPECT_THROW(TwitterView::Share("t", "u", "/x.png"), engine::JavaException);
  EXPECT_TRUE(d.bridge->StartedIntents().empty());
}

TEST(ShareTest, OffTheDeviceTheShareButtonReportsAndGoesOn) {
  testing_support::TestWorld world;
  auto& object = world.Engine().CreateObject("Share");
  auto* button = object.AddComponent<engine::Button>();
  engine::SetFieldTarget(*object.AddComponent<ShareButton>(), "_button", button);
  world.RunFrames(1);
  button->Click();
  world.Advance(1.2);
  EXPECT_TRUE(world.Logged("[ShareButton]the share sheet did not open"));
}

}  // namespace
