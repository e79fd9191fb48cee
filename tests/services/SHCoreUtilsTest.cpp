/*
 * Checks how SHCoreUtils reaches a Java utility class through the engine's bridge, and what a
 * caller gets when that fails. The fixture plugs a FakeBridge into the test world; the fake
 * answers with canned values and records each call, so tests compare both results and arguments.
 * Alerts, asset text, version and CRC swallow a failure and give a fallback, while SocialShare
 * lets the JavaException through. Platform and bridge are shared state that single tests replace
 * before calling.
 */
#include "services/SHCoreUtils.h"

#include <gtest/gtest.h>

#include "engine/AppInfo.h"
#include "services/ServicesFakes.h"
#include "support/TestWorld.h"

namespace {

using namespace com::lumora::stagehand;
using engine::JavaArgs;
using engine::JavaValue;
using engine::RuntimePlatform;
using services_fakes::FakeBridge;
using testing_support::TestWorld;

class CoreUtilsTest : public ::testing::Test {
 protected:
  CoreUtilsTest() {
    world.Engine().Services().javaBridge = &bridge;
    Equip(bridge);
  }
  ~CoreUtilsTest() override { world.Engine().Services().javaBridge = nullptr; }

  // Takes the bridge as a parameter so that tests can equip a fresh device as well as the
  // fixture's own.
  static void Equip(FakeBridge& device) {
    auto& m = device.utils->methods;
    // Index 1 is the file name, because index 0 holds the activity.
    m["readTextFileFromAssets"] = [](const JavaArgs& a) -> JavaValue { return "text of " + std::get<std::string>(a[1]); };
    m["getAppVersion"] = [](const JavaArgs&) -> JavaValue { return std::string("2.4.1"); };
    m["getDeviceCRC"] = [](const JavaArgs&) -> JavaValue { return std::string("c0ffee"); };
    m["showAlertDialog"] = [](const JavaArgs&) -> JavaValue { return {}; };
    m["openShareDialog"] = [](const JavaArgs&) -> JavaValue { return {}; };
  }

  // Runs every operation that has a fallback and gives the results in one line.
  static std::string Fallbacks() {
    // The alert has no result to show in the line; it counts here because an exception from it
    // would fail the test.
    SHCoreUtils::ShowAlertDialog("网络错误", "暂时无法显示广告，请稍后重试");
    const std::string text = SHCoreUtils::ReadTextFileFromAssets("TapdbConf.json");
    const std::string version = SHCoreUtils::GetAppVersion();
    // The brackets keep an empty text visible: with every fallback taken the line reads
    // "[]unknown|unknown".
    return "[" + text + "]" + version + "|" + SHCoreUtils::GetDeviceCRC();
  }

  FakeBridge bridge;
  TestWorld world;
};

TEST_F(CoreUtilsTest, OnTheDeviceEachCallTakesTheActivityFirst) {
  EXPECT_EQ(Fallbacks(), "[text of TapdbConf.json]2.4.1|c0ffee");
  SHCoreUtils::SocialShare("标题", "desc", "https://x.example/", "/data/shot.png");

  const auto& calls = bridge.utils->calls;
  ASSERT_EQ(calls.size(), 5u);
  // Four calls come from Fallbacks in its own order, the fifth from SocialShare.
  const char* methods[] = {"showAlertDialog", "readTextFileFromAssets", "getAppVersion", "getDeviceCRC",
                           "openShareDialog"};
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].first, methods[i]);
    auto* activity = std::get_if<std::shared_ptr<engine::IJavaObject>>(&calls[i].second.at(0));
    ASSERT_NE(activity, nullptr) << methods[i];
    EXPECT_EQ(activity->get(), bridge.activity.get()) << methods[i];
  }
  // The activity is copied from the recorded call, since the loop above has already checked it;
  // only the other arguments are compared here.
  EXPECT_EQ(calls[0].second, (JavaArgs{calls[0].second[0], std::string("网络错误"), std::string("暂时无法显示广告，请稍后重试")}));
  // Title, description and link arrive joined as one text, so Java gets three arguments and not
  // five.
  EXPECT_EQ(calls[4].second,
            (JavaArgs{calls[4].second[0], std::string("【标题】\ndesc https://x.example/"), std::string("/data/shot.png")}));

  // The class is looked up once; the activity anew for every call.
  EXPECT_EQ(bridge.lookups["com.lumora.shjniutils.shcoreutils.SHCoreUtils"], 1);
  EXPECT_EQ(bridge.activityHolder->staticReads, 5);
}

TEST_F(CoreUtilsTest, ShareText) {
  struct Case {
    const char* title;
    const char* text;
  } cases[] = {
      {"", "desc https://x.example/"},
      {"星之笔记", "【星之笔记】\ndesc https://x.example/"},
  };
  // An empty title drops the brackets and the line break along with it.
  for (const auto& c : cases) EXPECT_EQ(SHCoreUtils::ShareText(c.title, "desc", "https://x.example/"), c.text);
}

TEST_F(CoreUtilsTest, AnyFailureGivesTheFallback) {
  struct Case {
    const char* name;
    std::function<void(FakeBridge&)> arrange;
  } cases[] = {
      {"the methods throw",
       [](FakeBridge& b) {
         for (const char* name : {"readTextFileFromAssets", "getAppVersion", "getDeviceCRC", "showAlertDialog"})
           b.utils->methods[name] = [](const JavaArgs&) -> JavaValue {
             throw engine::JavaException("java.io.IOException");
           };
       }},
      {"the methods return null",
       [](FakeBridge& b) {
         // showAlertDialog is not listed because Equip already makes it return an empty value.
         for (const char* name : {"readTextFileFromAssets", "getAppVersion", "getDeviceCRC"})
           b.utils->methods[name] = [](const JavaArgs&) -> JavaValue { return {}; };
       }},
      {"the class is missing", [](FakeBridge& b) { b.classes.erase("com.lumora.shjniutils.shcoreutils.SHCoreUtils"); }},
      {"there is no activity", [](FakeBridge& b) { b.activityHolder->fields.clear(); }},
  };
  for (auto& c : cases) {
    // Each case damages its own device, so no arrangement carries over into the next case.
    FakeBridge device;
    Equip(device);
    c.arrange(device);
    world.Engine().Services().javaBridge = &device;
    EXPECT_EQ(Fallbacks(), "[]unknown|unknown") << c.name;
    // Unplugged before the device goes out of scope at the end of the pass.
    world.Engine().Services().javaBridge = nullptr;
  }
}

TEST_F(CoreUtilsTest, OffTheAndroidDeviceTheBridgeFails) {
  struct Case {
    RuntimePlatform platform;
    bool bridgePlugged;
  } cases[] = {
      {RuntimePlatform::Desktop, true},
      {RuntimePlatform::IPhonePlayer, true},
      {RuntimePlatform::Android, false},
  };
  for (const auto& c : cases) {
    world.App().platform = c.platform;
    world.Engine().Services().javaBridge = c.bridgePlugged ? &bridge : nullptr;
    EXPECT_EQ(Fallbacks(), "[]unknown|unknown");
    // Caught by hand instead of with EXPECT_THROW so that the message can be compared too.
    try {
      SHCoreUtils::SocialShare("", "desc", "url", "img");
      ADD_FAILURE() << "the share failure reaches the caller";
    } catch (const engine::JavaException& e) {
      EXPECT_STREQ(e.what(), "no Java VM on this platform");
    }
  }
  // Checked after the loop: even with the bridge plugged in, Desktop and IPhonePlayer must not
  // have reached the Java methods.
  EXPECT_TRUE(bridge.utils->calls.empty());
  EXPECT_FALSE(world.Logged("[网络错误]")) << "only the editor writes the alert to the log";
}

TEST_F(CoreUtilsTest, TheUnavailableBridgeFailsEveryLookup) {
  // Unlike the null bridge above, this one is an object that can be asked, but its lookups fail
  // with the same outcome.
  engine::UnavailableJavaBridge none;
  world.Engine().Services().javaBridge = &none;
  EXPECT_EQ(Fallbacks(), "[]unknown|unknown");
  EXPECT_THROW(SHCoreUtils::SocialShare("t", "d", "u", "i"), engine::JavaException);
}

TEST_F(CoreUtilsTest, InTheEditorTheAlertIsALogLine) {
  world.App().platform = RuntimePlatform::Editor;
  SHCoreUtils::ShowAlertDialog("网络错误", "暂时无法显示广告，请稍后重试");
  EXPECT_TRUE(world.LogLines().Contains(engine::LogLevel::Warning, "[网络错误]暂时无法显示广告，请稍后重试"));
  EXPECT_TRUE(bridge.utils->calls.empty());
}

TEST_F(CoreUtilsTest, ANewBridgeIsAskedAgain) {
  // This first call makes the class lookup happen on the old bridge; without it, a result kept
  // from that bridge could not show up below.
  EXPECT_EQ(SHCoreUtils::GetAppVersion(), "2.4.1");
  FakeBridge other;
  other.utils->methods["getAppVersion"] = [](const JavaArgs&) -> JavaValue { return std::string("9.9"); };
  world.Engine().Services().javaBridge = &other;
  EXPECT_EQ(SHCoreUtils::GetAppVersion(), "9.9");
}

}  // namespace
