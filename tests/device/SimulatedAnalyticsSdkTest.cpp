/*
 * Drives SimulatedAnalyticsSdk through its calls and checks both records it keeps of them: the
 * list in memory and a file of JSON lines. PlayStart makes a fixed run of seven calls for the
 * first two tests, and ReadLines turns the file back into objects to compare. Between them the
 * tests require that a new instance appends to an existing file, that an unwritable file costs one
 * log line but no recorded call, and that a full file moves to a ".1" sibling.
 */
#include "device/sim/SimulatedAnalyticsSdk.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/TestWorld.h"

namespace device::sim {
namespace {

using com::lumora::stagehand::AnalyticsSex;
using com::lumora::stagehand::AnalyticsUserType;
using nlohmann::json;

// A file that cannot be opened gives an empty vector, while a blank or half-written line makes
// json::parse throw and fails the test.
std::vector<json> ReadLines(const std::filesystem::path& path) {
  std::vector<json> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
  return out;
}

// Both callers expect exactly seven recorded calls, in this order, so a call added here changes
// their counts and the table of names below.
void PlayStart(SimulatedAnalyticsSdk& sdk) {
  sdk.Start("app-42", std::nullopt, "1.0.0", true);
  sdk.SetUser("android5e1f", AnalyticsUserType::Registered, AnalyticsSex::Male, 0, "android5e1f");
  sdk.SetServer("chan-7");
  sdk.TrackEvent("Ad_Analytics", {{"ad_video_show_success", 1}});
  sdk.OnChargeRequest("o1", "coins_100", 999, "CNY", 1, "alipay");
  sdk.OnChargeFail("o1", "Fail");
  sdk.Stop();
}

TEST(SimulatedAnalyticsSdkTest, RecordsEveryCallAndAppendsJsonLines) {
  testing_support::TestWorld world;
  const auto file = world.DataDir() / std::string(SimulatedAnalyticsSdk::kCallLogFileName);
  {
    // The block ends the first instance before the second opens the same file, as two separate
    // runs would.
    SimulatedAnalyticsSdk sdk(file);
    PlayStart(sdk);
    EXPECT_FALSE(sdk.IsStarted());
    ASSERT_EQ(sdk.Calls().size(), 7u);
    EXPECT_EQ(sdk.Calls()[0].arguments,
              json({{"appId", "app-42"}, {"channelId", nullptr}, {"gameVersion", "1.0.0"}, {"requestPermissions", true}}));
    EXPECT_EQ(sdk.CallsOf("trackEvent").at(0).arguments,
              json({{"eventName", "Ad_Analytics"}, {"properties", {{"ad_video_show_success", 1}}}}));
    EXPECT_EQ(sdk.CallsOf("setUser").at(0).arguments,
              json({{"userId", "android5e1f"}, {"userType", 1}, {"sex", 0}, {"age", 0}, {"userName", "android5e1f"}}));
  }
  {
    SimulatedAnalyticsSdk again(file);  // a second run appends
    again.Start("app-42", "chan-7", "1.0.1", true);
    EXPECT_TRUE(again.IsStarted());
  }
  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 8u);
  const char* calls[] = {"start", "setUser", "setServer", "trackEvent", "onChargeRequest", "onChargeFail", "stop", "start"};
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].at("call"), calls[i]) << i;
  EXPECT_EQ(lines[4].at("amount"), 999);
  EXPECT_EQ(lines[7].at("channelId"), "chan-7");
  EXPECT_EQ(lines[7].at("gameVersion"), "1.0.1");
}

TEST(SimulatedAnalyticsSdkTest, AFileThatCannotBeWrittenIsReportedOnce) {
  testing_support::TestWorld world;
  SimulatedAnalyticsSdk sdk(world.DataDir() / "missing-dir" / "calls.jsonl");
  PlayStart(sdk);
  EXPECT_EQ(sdk.Calls().size(), 7u) << "the calls are still recorded";
  EXPECT_EQ(world.LogLines().Count("[SimulatedAnalyticsSdk]cannot append to"), 1u);
}

TEST(SimulatedAnalyticsSdkTest, TheCallLogIsRotatedAtItsLimitKeepingTheNewestCalls) {
  testing_support::TestWorld world;
  const auto file = world.DataDir() / "calls.jsonl";
  const auto older = world.DataDir() / "calls.jsonl.1";
  {
    std::ofstream earlier(file);
    earlier << std::string(900, 'x') << '\n';  // left by an earlier run: counted too
  }
  SimulatedAnalyticsSdk sdk(file);
  // The filler and its newline take 901 bytes, which leaves 99 before the first rotation. The
  // filler is not JSON, so ReadLines would throw if either file still held it at the end.
  sdk.SetCallLogLimit(1000);
  for (int i = 0; i < 200; ++i) sdk.SetServer("server-" + std::to_string(i));
  ASSERT_TRUE(std::filesystem::exists(older));
  EXPECT_LE(std::filesystem::file_size(file), 1000u);
  EXPECT_LE(std::filesystem::file_size(older), 1000u);
  const auto lines = ReadLines(file);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back()["server"], "server-199");
  const auto before = ReadLines(older);
  ASSERT_FALSE(before.empty());
  // If the current file holds 10 lines, servers 190 to 199, the older one has to end with 199 - 10
  // = 189.
  EXPECT_EQ(before.back()["server"], "server-" + std::to_string(199 - static_cast<int>(lines.size())))
      << "the two files hold the newest calls without a gap";
}

}  // namespace
}  // namespace device::sim
