#include "ads/TidalAdAdc.h"

#include <gtest/gtest.h>

// The installed cpp-httplib is a compiled library: these tests need app_tests built with its
// pkg-config flags and linked with it (the flags define CPPHTTPLIB_OPENSSL_SUPPORT).
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ads/WebAdInfo.h"
#include "device/CurlHttpClient.h"
#include "engine/SceneObject.h"
#include "engine/Texture.h"
#include "support/Loopback.h"
#include "support/TestWorld.h"

namespace com::lumora::stagehand::webview {
namespace {

// The publisher's endpoint on 127.0.0.1: the channel ("c") picks how it answers.
class FakeEndpoint : public testing_support::LoopbackServer {
 public:
  // The pictures are encoded and the routes registered before Start, so no request can meet a
  // half-built server.
  FakeEndpoint() {
    auto& server = Server();
    // Width and height differ so that a decoder swapping them would be noticed.
    engine::Texture picture(6, 3);
    png_ = *engine::EncodePng(picture);
    jpeg_ = *engine::EncodeJpeg(picture);
    server.Get("/ads/", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // Handlers run on the server's threads while the test reads through LastQuery. The inner
        // block releases the lock before an answer is chosen, so a stalled one does not keep it.
        std::lock_guard lock(mutex_);
        // Rebuilt from the four parameters in a fixed order, so tests compare their values and not
        // the order in which the client sent them.
        lastQuery_ = "p=" + req.get_param_value("p") + "&b=" + req.get_param_value("b") +
                     "&f=" + req.get_param_value("f") + "&c=" + req.get_param_value("c");
      }
      const std::string channel = req.get_param_value("c");
      if (channel == "good") {
        res.set_content(R"({"Items":[{"Link":"https://g.test","Image":"https://g.test/i.png"}],"cfg_show_rate":"7"})",
                        "application/json");
      } else if (channel == "semicolon") {
        // An object followed by a semicolon and a line break, as a script would carry it; the
        // fetch is expected to accept it.
        res.set_content("{\"cfg_show_rate\":\"3\"};\n", "application/javascript");
      } else if (channel == "array") {
        // Valid JSON, but the outermost value is an array and not an object, which must count as a
        // failure.
        res.set_content(R"([{"cfg_show_rate":"3"}])", "application/json");
      } else if (channel == "missing") {
        res.status = 404;
        res.set_content(R"({"error":"no such game"})", "application/json");
      } else if (channel == "stall") {
        Stall();
        res.set_content("{}", "application/json");
      } else if (channel == "big") {
        // The padding alone is 1,048,576 bytes and the JSON around it adds 10, so the body is just
        // over 1 MiB.
        res.set_content("{\"pad\":\"" + std::string(1024 * 1024, 'x') + "\"}", "application/json");
      }
    });
    server.Get("/img/png", [this](const httplib::Request&, httplib::Response& res) { res.set_content(png_, "image/png"); });
    server.Get("/img/jpeg", [this](const httplib::Request&, httplib::Response& res) { res.set_content(jpeg_, "image/jpeg"); });
    // Starts with the PNG signature and has nothing usable after it, so looking at the first bytes
    // or the content type is not enough to reject it.
    server.Get("/img/broken", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("\x89PNG\r\n\x1a\n not really", "image/png");
    });
    Start();
  }
  // The routes read the members below: stop answering before they go.
  ~FakeEndpoint() override { Stop(); }

  std::string Base() const { return Url(); }
  std::string LastQuery() {
    std::lock_guard lock(mutex_);
    return lastQuery_;
  }

 private:
  std::string lastQuery_;
  std::string png_;
  std::string jpeg_;
};

// A loopback port that refuses connections.
struct RefusingPort : testing_support::RefusingPort {
  std::string Base() const { return Url(""); }
};

// Both fields stay empty when neither callback ran, which is an outcome of its own: Done() is then
// false although the transfer is over.
struct Result {
  std::optional<WebAdInfo> info;
  std::optional<std::string> failure;
  bool Done() const { return info || failure; }
};

class TidalAdAdcLoopbackTest : public ::testing::Test {
 protected:
  TidalAdAdcLoopbackTest() {
    // Nothing but 127.0.0.1 is contacted, whatever proxy the machine names.
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      ::unsetenv(name);
    world.Engine().Services().http = &client;
    PointEndpointAt(endpoint.Base());
  }

  // Can be called again to move the endpoint. The temporary stream closes at the end of its
  // statement, so the file is complete before the content root is set.
  void PointEndpointAt(const std::string& base) {
    const auto root = world.DataDir() / "content";
    std::filesystem::create_directories(root / "settings");
    std::ofstream(root / "settings" / "endpoints.json") << R"({"adEndpoint": ")" + base + "\"}";
    world.SetContentRoot(root);
  }

  // The transfers run on real sockets, so frames are stepped on the wall clock with a short
  // sleep between them (the I/O under test is real, not virtual time).
  bool StepUntil(const std::function<bool()>& done, double seconds = 5.0) {
    // `done` is tested before the deadline, so a condition that already holds succeeds without
    // running a frame. False means the time ran out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      world.RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Waits for the client to have nothing pending and not for a result, because a 404 calls neither
  // callback. The callbacks hold references to the local `result`, so the transfer has to finish
  // before the return. The default five seconds leave room for the two-second timeout.
  Result Fetch(const std::string& channel) {
    Result result;
    TidalAdAdc::FetchTidalAdcInfo(
        world.Engine().Scope(), "com.lumora.starnotes", channel,
        [&result](const WebAdInfo& info) { result.info = info; },
        [&result](const std::string& text) { result.failure = text; });
    EXPECT_TRUE(StepUntil([&] { return client.PendingCount() == 0; }));
    return result;
  }

  // Order matters: the client is built from the world's engine, and destruction runs backwards, so
  // the client goes first, then the world, then the server.
  FakeEndpoint endpoint;
  testing_support::TestWorld world;
  device::CurlHttpClient client{world.Engine()};
};

TEST_F(TidalAdAdcLoopbackTest, AGoodAnswerIsRead) {
  const Result r = Fetch("good");
  ASSERT_TRUE(r.info.has_value()) << r.failure.value_or("");
  EXPECT_EQ(endpoint.LastQuery(), "p=android&b=com.lumora.starnotes&f=json&c=good");
  ASSERT_EQ(r.info->Items.size(), 1u);
  EXPECT_EQ(r.info->Items[0].Link, "https://g.test");
  EXPECT_EQ(r.info->cfg_show_rate, "7");
}

TEST_F(TidalAdAdcLoopbackTest, WhatTheEndpointSendsDecidesTheOutcome) {
  struct Case {
    const char* channel;
    bool success;
    const char* failurePart;  // nullptr: neither callback
  };
  // The empty string for "semicolon" is not a null pointer, so that case still checks that no
  // failure was reported. The null for "missing" selects the branch expecting neither callback.
  for (const Case& c : {Case{"semicolon", true, ""}, Case{"array", false, "not a valid json"},
                        Case{"missing", false, nullptr}, Case{"big", false, "Request Finished with Error! "}}) {
    SCOPED_TRACE(c.channel);
    const Result r = Fetch(c.channel);
    EXPECT_EQ(r.info.has_value(), c.success);
    if (c.success) {
      EXPECT_EQ(r.info->cfg_show_rate, "3");
    }
    if (c.failurePart) {
      EXPECT_EQ(r.failure.has_value(), !c.success);
      if (r.failure) {
        EXPECT_TRUE(r.failure->starts_with(c.failurePart)) << *r.failure;
      }
    } else {
      EXPECT_FALSE(r.Done());
    }
  }
  // Comes from the "big" answer: the log names the limit, while its callback is checked just for
  // the general error prefix.
  EXPECT_TRUE(world.Logged("exceeds"));
}

TEST_F(TidalAdAdcLoopbackTest, AStalledAnswerTimesOutAfterTwoSeconds) {
  const auto started = std::chrono::steady_clock::now();
  const Result r = Fetch("stall");
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(r.failure, "Processing the request Timed Out!");
  EXPECT_TRUE(world.LogLines().Contains(engine::LogLevel::Error, "Processing the request Timed Out!"));
  // The bounds leave slack around two seconds: slightly early for timer rounding, and up to four
  // for a slow machine.
  EXPECT_GE(waited, 1.9);
  EXPECT_LT(waited, 4.0);
}

TEST_F(TidalAdAdcLoopbackTest, ARefusedConnectionIsAnError) {
  RefusingPort refusing;
  // Replaces the address the fixture set. The channel makes no difference here, since no server
  // reads it.
  PointEndpointAt(refusing.Base());
  const Result r = Fetch("good");
  ASSERT_TRUE(r.failure.has_value());
  EXPECT_TRUE(r.failure->starts_with("Request Finished with Error! ")) << *r.failure;
  EXPECT_TRUE(world.LogLines().Contains(engine::LogLevel::Error, "Request Finished with Error! "));
}

TEST_F(TidalAdAdcLoopbackTest, PicturesDecodeFromPngAndJpeg) {
  engine::SceneObject& parent = world.Engine().CreateObject("Button");
  std::vector<std::string> got;
  // All three transfers are started before any frame is stepped, so they are under way together.
  for (const char* path : {"/img/png", "/img/jpeg", "/img/broken"}) {
    TidalAdAdc::HTTPFetchTexture(
        world.Engine().Scope(), &parent, endpoint.Base() + path,
        [&got](engine::Handle<engine::SceneObject> p, std::shared_ptr<engine::Texture> texture) {
          got.push_back(p->Name() + " " + std::to_string(texture->Width()) + "x" + std::to_string(texture->Height()));
        },
        [&got](const std::string& text) { got.push_back(text.substr(0, 19)); });
  }
  ASSERT_TRUE(StepUntil([&] { return got.size() == 3; }));
  std::sort(got.begin(), got.end());  // the transfers finish in any order
  EXPECT_EQ(got, (std::vector<std::string>{"Button 6x3", "Button 6x3", "not a valid image: "}));
}

}  // namespace
}  // namespace com::lumora::stagehand::webview

#endif  // CPPHTTPLIB_OPENSSL_SUPPORT
