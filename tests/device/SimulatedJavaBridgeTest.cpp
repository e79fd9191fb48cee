#include "device/sim/SimulatedJavaBridge.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/ContentPaths.h"
#include "support/TestWorld.h"

namespace device::sim {
namespace {

using engine::JavaArgs;
using engine::JavaException;
using engine::JavaValue;
using testing_support::TestWorld;

constexpr std::string_view kUtils = SimulatedJavaBridge::kUtilityClass;

class SimulatedJavaBridgeTest : public ::testing::Test {
 protected:
  // The content root is the folder where the asset is written, so readTextFileFromAssets can find
  // it. The temporary stream closes at the end of its statement, which puts the text on disk
  // before a test reads it.
  SimulatedJavaBridgeTest() : bridge(world.Engine(), SimulatedDeviceSettings{"3.1.4", "ab12cd34"}) {
    world.SetContentRoot(world.DataDir());
    std::ofstream(world.DataDir() / "TapdbConf.json") << R"({"TapDB_Tracker_ChannelID": "c"})";
  }

  // As the game calls the utility library: the activity first.
  JavaValue CallUtils(std::string_view method, JavaArgs rest) {
    // The activity is converted to a pointer to the IJavaObject base, the type JavaValue holds.
    // The comparison of recorded arguments further down builds its expected value in the same way.
    JavaArgs args{std::shared_ptr<engine::IJavaObject>(engine::CurrentActivity(bridge))};
    for (auto& a : rest) args.push_back(std::move(a));
    return bridge.FindClass(kUtils)->CallStatic(method, std::move(args));
  }
  static std::string Text(const JavaValue& v) { return std::get<std::string>(v); }
  // Catches JavaException alone, so another kind of exception still fails the test. A call that
  // returns normally gives "no failure", which matches none of the expected messages.
  static std::string Failure(const std::function<void()>& call) {
    try {
      call();
    } catch (const JavaException& e) {
      return e.what();
    }
    return "no failure";
  }

  // Must stay declared before the bridge: members are initialized in declaration order, and the
  // bridge's constructor argument comes from world.Engine().
  TestWorld world;
  SimulatedJavaBridge bridge;
};

TEST_F(SimulatedJavaBridgeTest, UtilityLibraryAnswers) {
  EXPECT_EQ(Text(CallUtils("getAppVersion", {})), "3.1.4");
  EXPECT_EQ(Text(CallUtils("getDeviceCRC", {})), "ab12cd34");
  EXPECT_EQ(Text(CallUtils("readTextFileFromAssets", {std::string("TapdbConf.json")})),
            R"({"TapDB_Tracker_ChannelID": "c"})");

  std::vector<std::string> shown;
  bridge.SetDialogListener([&](const NativeDialogRecord& d) { shown.push_back(DescribeDialog(d)); });
  CallUtils("showAlertDialog", {std::string("网络错误"), std::string("暂时无法显示广告，请稍后重试")});
  CallUtils("openShareDialog", {std::string("【标题】\ndesc url"), std::string("/data/shot.png")});
  ASSERT_EQ(bridge.Dialogs().size(), 2u);
  EXPECT_EQ(bridge.Dialogs()[0].kind, NativeDialogRecord::Kind::Alert);
  EXPECT_EQ(bridge.Dialogs()[0].title, "网络错误");
  EXPECT_EQ(bridge.Dialogs()[1].kind, NativeDialogRecord::Kind::Share);
  EXPECT_EQ(bridge.Dialogs()[1].imagePath, "/data/shot.png");
  // The listener hears each dialog during the call that opens it, with no frame run in between.
  // The share form adds the image path, which the alert form lacks.
  EXPECT_EQ(shown, (std::vector<std::string>{"[alert] 网络错误: 暂时无法显示广告，请稍后重试",
                                             "[share] 【标题】\ndesc url (image: /data/shot.png)"}));

  // Every call is kept with its class, method and arguments.
  ASSERT_EQ(bridge.Calls().size(), 5u);
  const auto alert = bridge.CallsOf(std::string(kUtils), "showAlertDialog");
  ASSERT_EQ(alert.size(), 1u);
  EXPECT_EQ(alert[0].args, (JavaArgs{std::shared_ptr<engine::IJavaObject>(bridge.Activity()), std::string("网络错误"),
                                     std::string("暂时无法显示广告，请稍后重试")}));
}

// Each case runs one failing access and compares the whole message. Argument errors name the
// expected signature, whether the activity is absent or null, a type is wrong or there is one
// argument too many.
TEST_F(SimulatedJavaBridgeTest, FailuresAsJavaWouldReportThem) {
  auto utils = bridge.FindClass(kUtils);
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {"unknown class", [&] { bridge.FindClass("com.example.Missing"); }, "ClassNotFoundException: com.example.Missing"},
      {"unknown method", [&] { CallUtils("vibrate", {}); },
       "NoSuchMethodError: com.lumora.shjniutils.shcoreutils.SHCoreUtils.vibrate"},
      {"unknown field", [&] { utils->GetStatic("VERSION"); },
       "NoSuchFieldError: com.lumora.shjniutils.shcoreutils.SHCoreUtils.VERSION"},
      {"missing asset", [&] { CallUtils("readTextFileFromAssets", {std::string("nothing.json")}); },
       "java.io.FileNotFoundException: nothing.json"},
      {"asset path leaving the content folder",
       [&] { CallUtils("readTextFileFromAssets", {std::string("../secret.txt")}); },
       "java.io.FileNotFoundException: ../secret.txt"},
      {"no activity", [&] { utils->CallStatic("getAppVersion", {}); },
       "IllegalArgumentException: expected getAppVersion(Activity)"},
      {"null activity", [&] { utils->CallStatic("getDeviceCRC", {std::shared_ptr<engine::IJavaObject>()}); },
       "IllegalArgumentException: expected getDeviceCRC(Activity)"},
      {"wrong argument type", [&] { CallUtils("showAlertDialog", {std::string("t"), 5}); },
       "IllegalArgumentException: expected showAlertDialog(Activity, String, String)"},
      {"too many arguments",
       [&] { CallUtils("openShareDialog", {std::string("t"), std::string("i"), std::string("x")}); },
       "IllegalArgumentException: expected openShareDialog(Activity, String, String)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Failure(c.call), c.message) << c.name;
  EXPECT_TRUE(bridge.Dialogs().empty());
  // Nine cases leave seven records, because the unknown class fails in FindClass and the unknown
  // field in GetStatic, and neither of those is a method call.
  EXPECT_EQ(bridge.Calls().size(), 7u) << "failed calls are recorded too";
}

TEST_F(SimulatedJavaBridgeTest, MethodsCanBeMadeToFail) {
  bridge.Class(kUtils)->SetFailure("getAppVersion", "java.lang.RuntimeException: package manager gone");
  EXPECT_EQ(Failure([&] { CallUtils("getAppVersion", {}); }), "java.lang.RuntimeException: package manager gone");
  bridge.Class(kUtils)->ClearFailure("getAppVersion");
  EXPECT_EQ(Text(CallUtils("getAppVersion", {})), "3.1.4");
  // The call that was made to fail counts as well as the one that succeeded after ClearFailure.
  EXPECT_EQ(bridge.CallsOf(std::string(kUtils), "getAppVersion").size(), 2u);
}

TEST_F(SimulatedJavaBridgeTest, MoreClassesJoinTheRegistry) {
  SimulatedJavaClass& ads = bridge.RegisterClass("com.lumora.ads.AdBridge");
  ads.AddStaticMethod("isReady", [](const JavaArgs& args) -> JavaValue { return std::get<std::string>(args[0]) == "video"; });
  ads.SetStaticField("VERSION", 7);
  auto found = bridge.FindClass("com.lumora.ads.AdBridge");
  EXPECT_EQ(found->CallStatic("isReady", {std::string("video")}), JavaValue(true));
  EXPECT_EQ(found->GetStatic("VERSION"), JavaValue(7));

  auto object = bridge.MakeObject("com.lumora.ads.Banner");
  object->AddMethod("show", [](const JavaArgs&) -> JavaValue { return {}; });
  object->Call("show", {});
  // The two records are isReady and show. Reading the static field VERSION adds none, and a call
  // on an object is recorded under the class name given to MakeObject.
  ASSERT_EQ(bridge.Calls().size(), 2u);
  EXPECT_EQ(bridge.Calls()[1].className, "com.lumora.ads.Banner");

  // Registering a name again replaces the class.
  bridge.RegisterClass("com.lumora.ads.AdBridge");
  // The replacement starts without the methods of the class it replaces, so isReady is now
  // unknown.
  EXPECT_THROW(bridge.FindClass("com.lumora.ads.AdBridge")->CallStatic("isReady", {std::string("video")}),
               JavaException);
}

TEST(SimulatedDeviceSettingsTest, ReadFromTheContentFolder) {
  TestWorld world;
  const auto shipped = LoadSimulatedDeviceSettings(world.Content());
  EXPECT_EQ(shipped.appVersion, "1.0.0");
  EXPECT_EQ(shipped.deviceCRC, "5e1f0c9a2b7d4e83");

  // Each setting falls back separately. In the third case the number 2 is no valid version, so
  // "1.0.0" stands in with a warning, while "ff" is still used. An absent file or key takes the
  // default silently; text that does not parse takes both defaults and warns.
  struct Case {
    const char* text;  // nullptr: no file
    const char* version;
    const char* crc;
    bool warned;
  } cases[] = {
      {nullptr, "1.0.0", "0000000000000000", false},
      {R"({"appVersion": "2.0"})", "2.0", "0000000000000000", false},
      {R"({"appVersion": 2, "deviceCRC": "ff"})", "1.0.0", "ff", true},
      {"{broken", "1.0.0", "0000000000000000", true},
  };
  for (const auto& c : cases) {
    // A new world for each case keeps the file and the log lines of one case from deciding the
    // result of the next.
    TestWorld dir;
    std::filesystem::create_directories(dir.DataDir() / "settings");
    if (c.text) std::ofstream(dir.DataDir() / "settings" / "device.json") << c.text;
    engine::ContentRoot content(dir.DataDir());
    const auto settings = LoadSimulatedDeviceSettings(content);
    EXPECT_EQ(settings.appVersion, c.version) << (c.text ? c.text : "no file");
    EXPECT_EQ(settings.deviceCRC, c.crc);
    EXPECT_EQ(dir.Logged("[SimulatedDevice]settings/device.json"), c.warned);
  }
}

}  // namespace
}  // namespace device::sim
