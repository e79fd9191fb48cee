/*
 * Checks how the advert client turns HTTP answers into callbacks for JSON text, advert records and
 * pictures. A request passes an address check, goes to the fake HTTP client, and its answer
 * arrives on a later frame, where it is tidied, tested and handed to the success or failure
 * callback. FetchTidalAdcInfo adds two steps around this: it builds the address from the endpoint
 * setting and parses the text into a WebAdInfo. Addresses that are refused or not configured fail
 * without reaching the client, yet they report through the same deferred callback.
 */
#include "ads/TidalAdAdc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ads/WebAdInfo.h"
#include "engine/FakeHttpClient.h"
#include "engine/SceneObject.h"
#include "engine/Texture.h"
#include "support/TestWorld.h"

namespace com::lumora::stagehand::webview {
namespace {

using engine::FakeHttpClient;
using engine::HttpOutcome;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// What one request handed back.
struct Outcome {
  // Both members stay empty when neither callback ran, which is the expected result of an
  // unsuccessful HTTP status.
  std::optional<std::string> success;
  std::optional<std::string> failure;
};

class TidalAdAdcTest : public ::testing::Test {
 protected:
  TidalAdAdcTest() {
    // The client is reached through the engine's services, so the fake must be installed before a
    // test starts a request.
    world.Engine().Services().http = &http;
    WriteSettings(R"({"adEndpoint": "https://ads.test/", "webSite": "https://site.test/"})");
  }

  void WriteSettings(const std::string& json) {
    const auto root = world.DataDir() / "content";
    std::filesystem::create_directories(root / "settings");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // content root is set. Tests call this again to replace the settings halfway through.
    std::ofstream(root / "settings" / "endpoints.json") << json;
    world.SetContentRoot(root);
  }

  Outcome ReqJson(const std::string& url) {
    Outcome out;
    TidalAdAdc::HTTPReqJson(
        world.Engine().Scope(), url, [&out](const std::string& text) { out.success = text; },
        [&out](const std::string& text) { out.failure = text; });
    // Completions never run inside the call that started them.
    EXPECT_FALSE(out.success || out.failure);
    // One frame delivers the fake's answer. The callbacks write to the local outcome by reference,
    // so they have to run before this function returns.
    world.RunFrames(1);
    return out;
  }

  testing_support::TestWorld world;
  // Needs the engine of the world, which must therefore stay declared above it.
  FakeHttpClient http{world.Engine()};
};

TEST_F(TidalAdAdcTest, JsonOutcomesFollowTheEndpointRules) {
  const std::string url = "https://ads.test/list";
  struct Case {
    engine::HttpResponse response;
    std::optional<std::string> success;
    std::optional<std::string> failure;
    // Text expected in the log, or null where the row makes no claim about logging.
    const char* logged;
  };
  // Trailing spaces, commas, semicolons and line feeds are dropped, and the rest must look like an
  // object in braces. So the text ending in " ,;" and two line feeds passes, while an array, an
  // empty body and a text ending in a carriage return and line feed fail. A 404 runs neither
  // callback. A transport error carries its detail when there is one and "No Exception" otherwise.
  const std::vector<Case> cases = {
      {FakeHttpClient::Ok(R"({"a":1})"), R"({"a":1})", {}, nullptr},
      {FakeHttpClient::Ok("{\"a\":1};\n"), R"({"a":1})", {}, nullptr},
      {FakeHttpClient::Ok("{\"a\":1} ,;\n\n"), R"({"a":1})", {}, nullptr},
      {FakeHttpClient::Ok("[1,2]"), {}, "not a valid json", nullptr},
      {FakeHttpClient::Ok(""), {}, "not a valid json", nullptr},
      {FakeHttpClient::Ok("{\"a\":1}\r\n"), {}, "not a valid json", nullptr},
      {FakeHttpClient::Status(404, "{}"), {}, {}, nullptr},
      {FakeHttpClient::Failure(HttpOutcome::Error, "Connection refused"), {},
       "Request Finished with Error! Connection refused\n  at GET " + url, "Request Finished with Error!"},
      {FakeHttpClient::Failure(HttpOutcome::Error), {}, "Request Finished with Error! No Exception", "No Exception"},
      {FakeHttpClient::Failure(HttpOutcome::Aborted), {}, "Request Aborted!", "Request Aborted!"},
      {FakeHttpClient::Failure(HttpOutcome::ConnectionTimedOut), {}, "Connection Timed Out!", "Connection Timed Out!"},
      {FakeHttpClient::Failure(HttpOutcome::ProcessingTimedOut), {}, "Processing the request Timed Out!",
       "Processing the request Timed Out!"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    world.LogLines().Clear();
    http.Respond(url, cases[i].response);
    const Outcome out = ReqJson(url);
    EXPECT_EQ(out.success, cases[i].success);
    EXPECT_EQ(out.failure, cases[i].failure);
    if (cases[i].logged) {
      EXPECT_TRUE(world.Logged(cases[i].logged));
    }
  }
  const engine::HttpRequest& request = http.Requests().back();
  // A list gets two seconds and at most 1 MiB (1,048,576 bytes). Pictures have larger limits,
  // checked in the last test.
  EXPECT_EQ(request.totalTimeoutSeconds, 2.0);
  EXPECT_EQ(request.connectTimeoutSeconds, 2.0);
  EXPECT_EQ(request.maxBodyBytes, 1024u * 1024u);
}

TEST_F(TidalAdAdcTest, OnlyWebAddressesAreRequested) {
  // The scheme is checked before the HTTP client is involved. The failure still waits for the next
  // frame, as ReqJson verifies for its calls.
  const Outcome out = ReqJson("file:///etc/passwd");
  EXPECT_TRUE(out.failure.has_value());
  EXPECT_TRUE(http.Requests().empty());
  EXPECT_TRUE(world.Logged("not an http or https address"));
}

TEST_F(TidalAdAdcTest, FetchBuildsTheAddressAndReadsTheRecordIgnoringCase) {
  // The endpoint setting ends in a slash and the path is joined without doubling it. The webview
  // tests use a setting without one and get the same form.
  const std::string url = "https://ads.test/ads/?p=android&b=com.lumora.starnotes&f=json&c=taptap";
  http.Respond(url, FakeHttpClient::Ok(
                        R"({"items":[{"LINK":"https://a.test","image":"https://a.test/a.png"},null,{"Link":"x"}],)"
                        R"("LAYOUT":"grid","Cfg_Show_Rate":"7"};)"
                        "\n"));
  std::optional<WebAdInfo> got;
  TidalAdAdc::FetchTidalAdcInfo(world.Engine().Scope(), "com.lumora.starnotes", "taptap",
                                [&](const WebAdInfo& info) { got = info; },
                                [](const std::string& text) { ADD_FAILURE() << text; });
  world.RunFrames(1);
  ASSERT_TRUE(got.has_value());
  // The list has three entries, but the null one is skipped, so the third entry becomes the second
  // item.
  ASSERT_EQ(got->Items.size(), 2u);
  EXPECT_EQ(got->Items[0].Link, "https://a.test");
  EXPECT_EQ(got->Items[0].Image, "https://a.test/a.png");
  EXPECT_EQ(got->Items[1].Link, "x");
  // A member missing from an item reads as empty text and does not reject the record.
  EXPECT_EQ(got->Items[1].Image, "");
  EXPECT_EQ(got->Layout, "grid");
  EXPECT_EQ(got->cfg_show_rate, "7");

  world.App().platform = engine::RuntimePlatform::IPhonePlayer;
  // Only the address matters here, and it is recorded inside the call, so null callbacks are
  // passed and no frame is run.
  TidalAdAdc::FetchTidalAdcInfo(world.Engine().Scope(), "b", "c", nullptr, nullptr);
  EXPECT_EQ(http.Requests().back().url, "https://ads.test/ads/?p=ios&b=b&f=json&c=c");
}

TEST_F(TidalAdAdcTest, RecordMembersAreOptionalAndNumbersReadAsText) {
  struct Case {
    const char* json;
    size_t items;
    const char* layout;
    const char* rate;
  };
  // Missing and null members both fall back to the defaults: no items, "layout_normal" and a rate
  // of "0". The spaces in " 3 " survive, because trimming is left to the code that parses the
  // rate.
  for (const Case& c : std::vector<Case>{
           {"{}", 0, "layout_normal", "0"},
           {R"({"cfg_show_rate": 7, "Items": null})", 0, "layout_normal", "7"},
           {R"({"Layout": null, "cfg_show_rate": " 3 "})", 0, "layout_normal", " 3 "},
       }) {
    SCOPED_TRACE(c.json);
    std::optional<WebAdInfo> info = WebAdInfo::FromJson(c.json);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->Items.size(), c.items);
    EXPECT_EQ(info->Layout, c.layout);
    EXPECT_EQ(info->cfg_show_rate, c.rate);
  }
  // A member of the wrong type rejects the whole record with a reason, although null is accepted
  // in the same place. An item that is a number is refused as well, whereas a null item is
  // skipped.
  for (const char* bad : {R"({"Items": 3})", R"({"Items": [1]})", R"({"Layout": {}})", "[]", "{"}) {
    SCOPED_TRACE(bad);
    std::string why;
    EXPECT_FALSE(WebAdInfo::FromJson(bad, &why).has_value());
    EXPECT_FALSE(why.empty());
  }
  // A UTF-8 byte order mark before the object is ignored.
  EXPECT_TRUE(WebAdInfo::FromJson("\xEF\xBB\xBF{}").has_value());
}

TEST_F(TidalAdAdcTest, AnObjectThatDoesNotReadIsReportedAsAFailure) {
  // The text starts and ends with braces, so it passes the quick check for an object and fails
  // only when the record is parsed. Both stages report a message with the same beginning.
  http.RespondWith([](const engine::HttpRequest&) { return FakeHttpClient::Ok(R"({"Items": oops})"); });
  int successes = 0;
  std::optional<std::string> failure;
  TidalAdAdc::FetchTidalAdcInfo(world.Engine().Scope(), "p", "c", [&](const WebAdInfo&) { ++successes; },
                                [&](const std::string& text) { failure = text; });
  world.RunFrames(1);
  EXPECT_EQ(successes, 0);
  ASSERT_TRUE(failure.has_value());
  EXPECT_TRUE(failure->starts_with("not a valid json"));
  EXPECT_TRUE(world.LogLines().Contains(engine::LogLevel::Error, "[TidalAdAdc]"));
}

TEST_F(TidalAdAdcTest, AMissingEndpointSettingFailsWithoutARequest) {
  // A missing member, a member of the wrong type and an unreadable file are treated alike.
  for (const char* settings : {"{}", R"({"adEndpoint": 3})", "not json"}) {
    SCOPED_TRACE(settings);
    WriteSettings(settings);
    world.LogLines().Clear();
    std::optional<std::string> failure;
    TidalAdAdc::FetchTidalAdcInfo(world.Engine().Scope(), "p", "c", [](const WebAdInfo&) { ADD_FAILURE(); },
                                  [&](const std::string& text) { failure = text; });
    // The log line is written inside the call, while the failure callback comes with the next
    // frame.
    EXPECT_TRUE(world.Logged("\"adEndpoint\" is missing from settings/endpoints.json"));
    world.RunFrames(1);
    EXPECT_TRUE(failure.has_value());
  }
  EXPECT_TRUE(http.Requests().empty());
}

TEST(TidalAdAdcAddresses, HostsUnderInvalidAndEmptyEndpointsAreNotConfigured) {
  // What counts is the last label of the host, ignoring case and after removing a user name, a
  // port and a closing dot. So "ADS.Example.INVALID.:8443" is a placeholder, while
  // "invalid.example.com" and "ads.invalidated.test" are real hosts. An address without a host is
  // not configured either.
  const std::pair<const char*, bool> cases[] = {
      {"https://ads.lumora-games.invalid", false},
      {"https://ads.lumora-games.invalid/ads/?p=android", false},
      {"https://ADS.Example.INVALID.:8443/x", false},
      {"https://user@x.invalid/", false},
      {"https://invalid", false},
      {"", false},
      {"/ads/?p=android", false},  // an empty base with the path appended
      {"https://ads.test", true},
      {"https://invalid.example.com/", true},
      {"https://ads.invalidated.test:443", true},
  };
  for (const auto& [address, configured] : cases) EXPECT_EQ(TidalAdAdc::IsConfigured(address), configured) << address;
}

// The placeholder settings the game ships with: nothing reaches the HTTP client, so no name is
// looked up, and no error line is printed.
TEST_F(TidalAdAdcTest, AnEndpointNobodyConfiguredIsNeverAsked) {
  for (const char* settings : {R"({"adEndpoint": "https://ads.lumora-games.invalid"})", R"({"adEndpoint": ""})"}) {
    SCOPED_TRACE(settings);
    WriteSettings(settings);
    world.LogLines().Clear();
    std::optional<std::string> failure;
    TidalAdAdc::FetchTidalAdcInfo(world.Engine().Scope(), "p", "c", [](const WebAdInfo&) { ADD_FAILURE(); },
                                  [&](const std::string& text) { failure = text; });
    world.RunFrames(1);
    EXPECT_EQ(failure, "the advert endpoint is not configured");
    // A direct request names the address it refused, while the fetch above reports a fixed
    // sentence.
    EXPECT_EQ(ReqJson("https://cdn.lumora-games.invalid/list.json").failure,
              "not configured: https://cdn.lumora-games.invalid/list.json");
    for (const engine::LogLine& line : world.LogLines().Lines()) EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
  }
  EXPECT_TRUE(http.Requests().empty());
}

TEST_F(TidalAdAdcTest, TexturesDecodeOrFail) {
  engine::Texture picture(4, 2);
  const std::string png = *engine::EncodePng(picture);
  http.Respond("https://img.test/ok.png", FakeHttpClient::Ok(png));
  // Starts like a PNG but cannot be decoded, so the download succeeds and the failure comes from
  // the image step.
  http.Respond("https://img.test/broken.png", FakeHttpClient::Ok("\x89PNG garbage"));
  http.Respond("https://img.test/slow.png", FakeHttpClient::Failure(HttpOutcome::ProcessingTimedOut));

  engine::SceneObject& parent = world.Engine().CreateObject("Button");
  engine::SceneObject& doomed = world.Engine().CreateObject("Doomed");
  std::vector<std::string> events;
  auto fetch = [&](engine::SceneObject* owner, const std::string& url) {
    // The request belongs to the engine's scope and not to the owner object, so it outlives the
    // owner. The callback receives a handle that tests false once the object is gone.
    TidalAdAdc::HTTPFetchTexture(
        world.Engine().Scope(), owner, url,
        [&events](engine::Handle<engine::SceneObject> p, std::shared_ptr<engine::Texture> texture) {
          events.push_back((p ? p->Name() : std::string("<gone>")) + " " + std::to_string(texture->Width()) + "x" +
                           std::to_string(texture->Height()));
        },
        [&events](const std::string& text) { events.push_back("fail " + text); });
  };
  fetch(&parent, "https://img.test/ok.png");
  fetch(&parent, "https://img.test/broken.png");
  fetch(&parent, "https://img.test/slow.png");
  fetch(&doomed, "https://img.test/ok.png");
  // Destroyed while its request is under way: the callback still runs, with an empty handle and
  // the decoded 4 by 2 texture.
  doomed.Destroy();
  world.RunFrames(1);
  EXPECT_THAT(events, ElementsAre("Button 4x2", StartsWith("fail not a valid image: "),
                                  "fail Processing the request Timed Out!", "<gone> 4x2"));
  EXPECT_EQ(http.Requests()[0].totalTimeoutSeconds, 10.0);
  EXPECT_EQ(http.Requests()[0].connectTimeoutSeconds, 10.0);
  // Pictures may take ten seconds and 10 MiB, that is 10,485,760 bytes.
  EXPECT_EQ(http.Requests()[0].maxBodyBytes, 10u * 1024u * 1024u);
}

}  // namespace
}  // namespace com::lumora::stagehand::webview
