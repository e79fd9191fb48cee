// The system's stage of the world builder: what it installs, and that the world undoes it.
// This binary never names the tracker manager; only the builder's installation brings it in.
#include "game/SystemWorld.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/AnalyticsSdk.h"
#include "engine/ContentPaths.h"
#include "framework/StagehandSystem.h"
#include "framework/XPlayerPrefs.h"
#include "services/ServicesFakes.h"
#include "support/TestWorld.h"

namespace {

using namespace com::lumora::stagehand;
using testing_support::TestWorld;

// One test expects this line to be absent and the other to be present, so both use the same text;
// a typo in one would otherwise let the absence check pass for nothing.
constexpr std::string_view kNoTrackerStart = "[StagehandSystem]InitAllSystem: no tracker start installed";

// The lookup goes by a string, so the type itself is not referred to here. Inactive objects count
// too, so a manager that is switched off can't hide.
size_t TrackerManagers(TestWorld& world) {
  return world.Engine().FindComponentsByTypeName("StagehandTrackerMgr", engine::Inactive::Include).size();
}

// The simulated Android device, its assets read from the world's content folder.
engine::DeviceParts Device(services_fakes::FakeBridge*& bridge) {
  engine::DeviceParts device;
  // The engine owns the bridge made here, and the caller gets a borrowed pointer through the
  // reference. The caller's variable must outlive the device parts.
  device.javaBridge = [&bridge](engine::Engine&, const engine::ContentRoot&) {
    auto made = std::make_unique<services_fakes::FakeBridge>();
    bridge = made.get();
    return made;
  };
  return device;
}

TEST(SystemWorld, TheFrameworkStartStartsTheTrackersOnTheSdkGiven) {
  // Declared before the world and so destroyed after it: the world holds a pointer to this object
  // until its end.
  services_fakes::RecordingSdk sdk;
  services_fakes::FakeBridge* bridge = nullptr;
  TestWorld world(Device(bridge));
  ASSERT_NE(bridge, nullptr);
  world.SetContentRoot(world.DataDir());
  // The temporary stream closes at the end of the statement, so the file is complete before
  // anything reads it.
  std::ofstream(world.DataDir() / "TapdbConf.json") << R"({"TapDB_Tracker_AppID": "app-1", "TapDB_Tracker_ChannelID": "chan-2"})";
  auto& methods = bridge->utils->methods;
  methods["readTextFileFromAssets"] = [&world](const engine::JavaArgs& a) -> engine::JavaValue {
    // The second argument is the file's name; a missing file reads as empty text.
    return world.Content().ReadText(std::get<std::string>(a[1])).value_or("");
  };
  methods["getAppVersion"] = [](const engine::JavaArgs&) -> engine::JavaValue { return std::string("1.0"); };
  methods["getDeviceCRC"] = [](const engine::JavaArgs&) -> engine::JavaValue { return std::string("ab"); };

  InstallSystemServices(world.World(), {&sdk, nullptr});
  EXPECT_EQ(AnalyticsSdkProvider::Get(), &sdk);
  EXPECT_TRUE(XPlayerPrefs::IsConfigured());
  StagehandSystem::InitAllSystem();

  EXPECT_FALSE(world.Logged(kNoTrackerStart));
  EXPECT_EQ(TrackerManagers(world), 1u);
  ASSERT_FALSE(sdk.calls.empty());
  // The first call joins values from two places: app-1 and chan-2 from the JSON file, 1.0 from the
  // bridge's getAppVersion.
  EXPECT_EQ(sdk.calls.front(), "start app-1|chan-2|1.0|true");
}

TEST(SystemWorld, WhatItInstalledGoesWithTheWorld) {
  services_fakes::RecordingSdk sdk;
  {
    TestWorld world;
    InstallSystemServices(world.World(), {&sdk, nullptr});
    StagehandSystem::SetGamePauseActive(true);  // ends in the middle of a full-screen advert
  }
  // These are read with no world alive. They are static state, so anything left set would leak
  // into the next test.
  EXPECT_EQ(AnalyticsSdkProvider::Get(), nullptr);
  EXPECT_FALSE(XPlayerPrefs::IsConfigured());
  EXPECT_FALSE(StagehandSystem::IsGamePause());

  // Nothing is installed in this second world, so a tracker start left over from the first would
  // show up as a manager.
  TestWorld bare;
  StagehandSystem::InitAllSystem();
  EXPECT_TRUE(bare.Logged(kNoTrackerStart)) << "the warning names what is missing";
  EXPECT_EQ(TrackerManagers(bare), 0u);
}

}  // namespace
