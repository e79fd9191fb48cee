/*
 * Runs the tracker manager and its TapDB component against a fake Android device, then exercises
 * the JSON and user id helpers of FrameworkUtils. In the tracker tests a configuration file in the
 * world's data directory is read through the fake Java utility class, and its ids come out as text
 * lines in RecordingSdk, which the tests compare. The file has to be written before the manager
 * initialises; Instance() alone does not do that, but Init(), GetChannelID() or the framework
 * start does.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/AppInfo.h"
#include "engine/SceneObject.h"
#include "framework/StagehandSystem.h"
#include "engine/AnalyticsSdk.h"
#include "services/FrameworkUtils.h"
#include "services/QTapdbConfig.h"
#include "services/ServicesFakes.h"
#include "services/StagehandTrackerMgr.h"
#include "services/StagehandTrackerTapDB.h"
#include "support/TestWorld.h"

namespace {

using namespace com::lumora::stagehand;
using engine::JavaArgs;
using engine::JavaValue;
using engine::RuntimePlatform;
using Calls = std::vector<std::string>;

// A device whose assets are a temporary content folder, with the SDK plugged in.
class TrackerTest : public ::testing::Test {
 protected:
  TrackerTest() {
    // The content root is the data directory, so the file WriteConfig writes is the one
    // readTextFileFromAssets finds.
    world.SetContentRoot(world.DataDir());
    world.Engine().Services().javaBridge = &bridge;
    auto& m = bridge.utils->methods;
    m["readTextFileFromAssets"] = [this](const JavaArgs& a) -> JavaValue {
      auto text = world.Content().ReadText(std::get<std::string>(a[1]));
      // A missing asset reaches the caller as a Java exception, which the "no file" case below
      // depends on.
      if (!text) throw engine::JavaException("java.io.FileNotFoundException");
      return *text;
    };
    m["getAppVersion"] = [](const JavaArgs&) -> JavaValue { return std::string("1.2.3"); };
    // Ends up in the reported user: "5e1f" becomes "android5e1f".
    m["getDeviceCRC"] = [](const JavaArgs&) -> JavaValue { return std::string("5e1f"); };
    world.World().Provide<IAnalyticsSdk>(sdk);
    // What the game's world builder installs, this layer's own piece of it.
    auto before = StagehandSystem::SetTrackerStartup(&StagehandTrackerMgr::StartTrackers);
    // The hook is set through a static call and would outlive this world, so the previous one is
    // put back for whichever test runs next in the process.
    world.World().AtTeardown([before] { StagehandSystem::SetTrackerStartup(before); });
  }

  void WriteConfig(const std::string& text) {
    // Binary mode keeps the bytes exactly as given. The temporary stream closes at the end of the
    // statement, so the text is on disk before anything reads it.
    std::ofstream(world.DataDir() / "TapdbConf.json", std::ios::binary) << text;
  }

  // The SDK and the bridge are declared before the world so that they are destroyed after it; the
  // world refers to both and may still reach them during its teardown.
  services_fakes::RecordingSdk sdk;
  services_fakes::FakeBridge bridge;
  testing_support::TestWorld world;
};

// The version here differs from the device's "1.2.3" on purpose of telling them apart: the start
// line carries the device's.
constexpr const char* kConfig =
    R"({"TapDB_Tracker_AppID": "app-42", "TapDB_Tracker_ChannelID": "chan-7", "GameVersion_ID": "0.9"})";

TEST_F(TrackerTest, StartsTheSdkWithTheConfiguredIds) {
  WriteConfig(kConfig);
  StagehandSystem::InitAllSystem();

  // The order matters as much as the text: start, then user, then server, with the channel id
  // reused as the server name.
  EXPECT_EQ(sdk.calls, (Calls{"start app-42|chan-7|1.2.3|true", "user android5e1f|1|0|0|android5e1f", "server chan-7"}));
  StagehandTrackerMgr* manager = StagehandTrackerMgr::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->Owner().Name(), "StagehandTrackerMgr");
  EXPECT_EQ(manager->GetChannelID(), "chan-7");
  auto* tracker = dynamic_cast<StagehandTrackerTapDB*>(manager->GetPlugin());
  ASSERT_NE(tracker, nullptr);
  EXPECT_FALSE(tracker->ChargeRecordEnabled()) << "the framework start switches charge recording off";
  EXPECT_TRUE(world.Logged("Load QConfigFile... ok"));

  // Its own start later finds it initialised; a second framework start changes nothing.
  world.RunFrames(2);
  StagehandSystem::InitAllSystem();
  // Still the three lines from the first start, so neither the component's own start nor the
  // repeated framework start reported again.
  EXPECT_EQ(sdk.calls.size(), 3u);
  EXPECT_EQ(manager->Owner().GetComponents<StagehandTrackerTapDB>().size(), 1u);
}

TEST_F(TrackerTest, AskingForTheChannelFirstInitialisesEverything) {
  WriteConfig(kConfig);
  StagehandTrackerMgr* manager = StagehandTrackerMgr::Instance();
  // Creating the manager does not initialise it; the channel query on the next line does.
  EXPECT_FALSE(manager->IsInit());
  EXPECT_EQ(manager->GetChannelID(), "chan-7");
  EXPECT_TRUE(manager->IsInit());
  ASSERT_FALSE(sdk.calls.empty());
  EXPECT_EQ(sdk.calls.front(), "start app-42|chan-7|1.2.3|true");
}

TEST_F(TrackerTest, AnywhereButOnTheAndroidDeviceNothingIsReported) {
  WriteConfig(kConfig);
  for (RuntimePlatform platform : {RuntimePlatform::Editor, RuntimePlatform::Desktop, RuntimePlatform::IPhonePlayer}) {
    world.App().platform = platform;
    StagehandTrackerMgr* manager = StagehandTrackerMgr::Instance();
    StagehandSystem::InitAllSystem();
    world.RunFrames(1);
    // The same value the plain StagehandTrackerTemplate gives, not the "chan-7" that the file
    // holds.
    EXPECT_EQ(manager->GetChannelID(), "tidal8");
    manager->GetPlugin()->OnRecordPurchaseRequest("o1", "p1", 6.0f, "CNY", "alipay");
    // Each pass needs a new manager for its platform, so the old one is destroyed and a frame is
    // run before Instance() is called again.
    manager->Owner().Destroy();
    world.RunFrames(1);
  }
  EXPECT_TRUE(sdk.calls.empty());
  // Not even the Java utility class was called, although a valid configuration file was there to
  // read.
  EXPECT_TRUE(bridge.utils->calls.empty());
}

// What a missing or broken asset gives: the SDK starts without ids and the channel is empty.
TEST_F(TrackerTest, BrokenConfiguration) {
  // The "ok" line does not mean valid JSON: texts containing braces get it and then warn, even the
  // array and the cut-short text whose closing brace sits inside a string. Text without braces
  // logs "failed" and gives no JSON warning.
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    const char* logged;
    bool warned;       // the broken JSON is reported
  } cases[] = {
      {"no file", nullptr, "Load QConfigFile... failed", false},
      {"no braces", "TapDB_Tracker_AppID = app-42", "Load QConfigFile... failed", false},
      {"braces, not JSON", R"({"TapDB_Tracker_AppID": "app-42", })", "Load QConfigFile... ok", true},
      {"cut short", R"({"TapDB_Tracker_AppID": "app-4})", "Load QConfigFile... ok", true},
      {"not an object", R"([{"TapDB_Tracker_AppID": "app-42"}])", "Load QConfigFile... ok", true},
      {"an id that is not a text", R"({"TapDB_Tracker_AppID": 42, "TapDB_Tracker_ChannelID": "c"})",
       "Load QConfigFile... ok", true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(world.DataDir() / "TapdbConf.json");
    if (c.text) WriteConfig(c.text);
    world.LogLines().Clear();
    // Destroying the previous pass's manager leaves a "stop" line behind, which would otherwise be
    // the front entry examined below.
    sdk.calls.clear();
    StagehandTrackerMgr* manager = StagehandTrackerMgr::Instance();
    manager->Init();
    EXPECT_TRUE(world.Logged(c.logged)) << c.name;
    EXPECT_EQ(world.LogLines().Contains(engine::LogLevel::Warning, "[QTapdbConfig]TapdbConf.json is not a valid configuration"),
              c.warned)
        << c.name;
    ASSERT_FALSE(sdk.calls.empty()) << c.name;
    // Holds for the last case too: one id of the wrong type discards the whole configuration, so
    // the valid channel "c" is lost with it.
    EXPECT_EQ(sdk.calls.front(), "start <absent>|<absent>|1.2.3|true") << c.name;
    // The absent channel is sent as an empty server name, leaving just the prefix and its space.
    EXPECT_EQ(sdk.calls.back(), "server ") << c.name;
    EXPECT_EQ(manager->GetChannelID(), "") << c.name;
    manager->Owner().Destroy();
    world.RunFrames(1);
  }
}

TEST_F(TrackerTest, ConfigurationText) {
  // Absent and null members both give nullopt. A version of the wrong type is merely skipped and
  // the app id "a" survives, unlike an id of the wrong type, which rejects everything.
  struct Case {
    const char* name;
    std::string text;
    QConfigFile expected;
  } cases[] = {
      {"byte-order marks at both ends", "\xEF\xBB\xBF" + std::string(kConfig) + "\xEF\xBB\xBF",
       {"app-42", "chan-7", "0.9"}},
      {"absent and null members", R"({"TapDB_Tracker_ChannelID": null, "Other": 1})", {}},
      {"a version that is not a text is not read", R"({"TapDB_Tracker_AppID": "a", "GameVersion_ID": 3})",
       {"a", std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    QTapdbConfig config;
    EXPECT_EQ(config.Load(c.text), c.expected) << c.name;
    // Load both returns the result and keeps it in Config, and the two have to agree.
    EXPECT_EQ(config.Config, c.expected) << c.name;
  }
}

TEST_F(TrackerTest, DestroyedOnTheDeviceItStopsTheSdk) {
  WriteConfig(kConfig);
  StagehandTrackerMgr* manager = StagehandTrackerMgr::Instance();
  manager->Init();
  manager->Owner().Destroy();
  world.RunFrames(1);
  // The stop is looked for after a frame has run, once the destruction has been carried out.
  EXPECT_EQ(sdk.calls.back(), "stop");
}

TEST_F(TrackerTest, PurchaseRecords) {
  WriteConfig(kConfig);
  StagehandTrackerMgr* manager = StagehandTrackerMgr::Instance();
  StagehandTrackerTemplate* tracker = manager->GetPlugin();
  // Drops whatever starting up has recorded, so the comparison below sees purchase lines alone.
  // Charge recording is still on here because this test does not go through InitAllSystem, which
  // switches it off.
  sdk.calls.clear();

  auto recordAll = [&] {
    tracker->OnRecordPurchaseRequest("o1", "coins_100", 9.99f, "CNY", "alipay");
    tracker->OnRecordPurchaseSuccess("o1", "coins_100");
    tracker->OnRecordPurchaseFail("o2", "coins_100");
    tracker->OnRecordPurchaseSuccessOnly("o3", "coins_300", 0.29f, "CNY", "wechat");
  };
  recordAll();
  // The float 9.99f lies slightly below 9.99, so a hundred times its exact value is about
  // 998.99998; cutting that off would give 998, rounding gives 999. The virtual amount is 1
  // whatever the product, and the fail line carries a fixed reason instead of the product.
  EXPECT_EQ(sdk.calls, (Calls{"request o1|coins_100|999|CNY|1|alipay", "success o1", "fail o2|Fail",
                              "successOnly o3|coins_300|29|CNY|1|wechat"}))
      << "amounts in hundredths, rounded";
  // These texts have to match the tracker's log lines letter for letter, "Succsee" included.
  for (const char* line : {"Tapdb::OnRecordPurchaseRequest()", "Tapdb::OnRecordPurchaseSuccsee()",
                           "Tapdb::OnRecordPurchaseFail()", "Tapdb::OnRecordPurchaseSuccessOnly()"})
    EXPECT_TRUE(world.LogLines().Contains(engine::LogLevel::Warning, line)) << line;

  sdk.calls.clear();
  tracker->SetChargeRecordEnabled(false);
  recordAll();
  EXPECT_TRUE(sdk.calls.empty()) << "switched off";
}

TEST(TrackerTemplate, EmptyDefaults) {
  testing_support::TestWorld world;
  // Spawns the base class by itself, with neither an SDK nor a Java bridge installed.
  auto* tracker = testing_support::Spawn<StagehandTrackerTemplate>(world.Engine(), "Tracker");
  EXPECT_EQ(tracker->GetChannelID(), "tidal8");
}

struct Sample {
  std::string name;
  int count = 0;
  // The comparisons of std::optional<Sample> below need this operator.
  friend bool operator==(const Sample&, const Sample&) = default;
};
// Has to stand in the same namespace as Sample so that the library finds the conversions by
// argument-dependent look-up. This form of the macro requires each listed member when reading,
// which is why the text without "count" fails.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Sample, name, count)

TEST(FrameworkUtilsJson, SerializeAndDeserialize) {
  testing_support::TestWorld world;
  const Sample sample{"星", 3};
  // Keys come out in alphabetical order, not in declaration order, and the star character stays as
  // UTF-8 rather than becoming an escape.
  EXPECT_EQ(FrameworkUtils::JsonSerialize(sample), R"({"count":3,"name":"星"})");
  EXPECT_EQ(FrameworkUtils::JsonSerialize(sample, true), "{\n  \"count\": 3,\n  \"name\": \"星\"\n}");
  // The stray byte FF is replaced by U+FFFD, whose UTF-8 form is EF BF BD.
  EXPECT_EQ(FrameworkUtils::JsonSerialize(std::string("bad \xFF byte")), "\"bad \xEF\xBF\xBD byte\"")
      << "text that is not UTF-8 does not stop the writer";

  // The text "null" is a valid way to say no value and stays silent, while empty text is a parse
  // failure and warns. Byte-order marks at either end are ignored.
  struct Case {
    std::string text;
    std::optional<Sample> expected;
    bool warned;
  } cases[] = {
      {R"({"name":"a","count":1})", Sample{"a", 1}, false},
      {"\xEF\xBB\xBF" R"({"name":"a","count":1})" "\xEF\xBB\xBF", Sample{"a", 1}, false},
      {"null", std::nullopt, false},
      {R"({"name":"a"})", std::nullopt, true},  // a member is missing
      {"{not json}", std::nullopt, true},
      {"", std::nullopt, true},
  };
  for (const auto& c : cases) {
    // Without this a failure logged by one case would count for the next.
    world.LogLines().Clear();
    EXPECT_EQ(FrameworkUtils::JsonDeserialize<Sample>(c.text), c.expected) << c.text;
    EXPECT_EQ(world.Logged("[FrameworkUtils]JsonDeserialize<Sample> failed"), c.warned) << c.text;
  }
}

TEST(FrameworkUtilsUserId, MadeOnceThenKept) {
  struct Case {
    RuntimePlatform platform;
    const char* prefix;
  } cases[] = {
      {RuntimePlatform::Android, "android"},
      {RuntimePlatform::IPhonePlayer, "ios"},
      {RuntimePlatform::Editor, "player"},
      {RuntimePlatform::Desktop, "player"},
  };
  for (const auto& c : cases) {
    // A new world per platform starts with empty preferences; a kept id would otherwise come back
    // with the previous platform's prefix.
    testing_support::TestWorld world;
    world.App().platform = c.platform;
    const std::string id = FrameworkUtils::GetRandomUserId();
    const std::string prefix = c.prefix;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    ASSERT_EQ(id.rfind(prefix, 0), 0u) << id;
    const std::string digits = id.substr(prefix.size());
    // The length excludes the prefix: an "ios" id has 35 characters in all, an "android" one 39.
    EXPECT_EQ(digits.size(), 32u) << id;
    for (char d : digits) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(d)) && !std::isupper(d)) << id;
    EXPECT_EQ(world.Preferences().GetString("player-uuid"), id);
    EXPECT_EQ(world.Preferences().SaveCount(), 1);

    // The second call returns the stored id, so the save count stays at 1.
    EXPECT_EQ(FrameworkUtils::GetRandomUserId(), id);
    EXPECT_TRUE(world.Logged(id)) << "the kept id is logged";
    EXPECT_EQ(world.Preferences().SaveCount(), 1);
  }
  testing_support::TestWorld world;
  const std::string first = FrameworkUtils::GetRandomUserId();
  // With the stored id gone the next call has to make a new one; 32 random hex digits make a
  // repeat practically impossible.
  world.Preferences().DeleteAll();
  EXPECT_NE(FrameworkUtils::GetRandomUserId(), first) << "a new id is random";
}

}  // namespace
