/*
 * Checks the HTTP client that answers requests from a script and never touches a network. Requests
 * wait in the client until the engine runs a frame, and their callbacks are then called in the
 * input phase. The tests therefore prepare answers, make requests, run frames with the TestWorld
 * and look at what was collected. Aborting, asking again from a callback and destroying the client
 * are covered as well.
 */
#include "engine/FakeHttpClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/TestWorld.h"

namespace engine {
namespace {

// What the callbacks received. The two lists grow together, so phases[i] is the phase in which
// responses[i] arrived.
struct Seen {
  std::vector<HttpResponse> responses;
  std::vector<FramePhase> phases;
};

class FakeHttpClientTest : public ::testing::Test {
 protected:
  // The callback keeps a reference to seen, which must therefore live until the answer has been
  // delivered.
  HttpRequestHandle Get(std::string url, Seen& seen) {
    return http_->Get(HttpRequest{std::move(url), 2.0, 2.0, 1024}, [this, &seen](const HttpResponse& r) {
      seen.responses.push_back(r);
      seen.phases.push_back(world_.Engine().Phase());
    });
  }

  testing_support::TestWorld world_;
  // Declared after world_, because it is built from that world's engine and must be destroyed
  // before it.
  std::unique_ptr<FakeHttpClient> http_ = std::make_unique<FakeHttpClient>(world_.Engine());
};

TEST_F(FakeHttpClientTest, ScriptedAnswersArriveInTheNextInputPhaseAndRequestsAreRecorded) {
  // An answer for an exact address goes before the function below, which would have given the list
  // a timeout.
  http_->Respond("https://a/list", FakeHttpClient::Ok("{}"));
  http_->RespondWith([](const HttpRequest& r) {
    return r.url == "https://a/missing" ? FakeHttpClient::Status(404)
                                        : FakeHttpClient::Failure(HttpOutcome::ConnectionTimedOut);
  });
  Seen list, missing, slow;
  Get("https://a/list", list);
  Get("https://a/missing", missing);
  Get("https://a/slow", slow);
  // Get never calls back directly, even though the answer is already known.
  EXPECT_TRUE(list.responses.empty());
  EXPECT_EQ(http_->PendingCount(), 3u);

  world_.RunFrames(1);
  ASSERT_EQ(list.responses.size(), 1u);
  EXPECT_EQ(list.responses[0].outcome, HttpOutcome::Success);
  EXPECT_EQ(list.responses[0].body, "{}");
  EXPECT_EQ(list.phases[0], FramePhase::Input);
  ASSERT_EQ(missing.responses.size(), 1u);
  EXPECT_EQ(missing.responses[0].outcome, HttpOutcome::OtherStatus);
  EXPECT_EQ(missing.responses[0].status, 404);
  ASSERT_EQ(slow.responses.size(), 1u);
  EXPECT_EQ(slow.responses[0].outcome, HttpOutcome::ConnectionTimedOut);
  EXPECT_EQ(http_->PendingCount(), 0u);

  // Further frames must not deliver an answer a second time. The record of requests stays after
  // delivery, while the pending count has dropped to 0.
  world_.RunFrames(3);
  EXPECT_EQ(list.responses.size(), 1u);
  ASSERT_EQ(http_->Requests().size(), 3u);
  EXPECT_EQ(http_->Requests()[0].totalTimeoutSeconds, 2.0);
  EXPECT_EQ(http_->RequestCount("https://a/list"), 1u);
}

TEST_F(FakeHttpClientTest, UnscriptedAddressIsAnErrorNamingIt) {
  Seen seen;
  Get("https://nowhere/x", seen);
  world_.RunFrames(1);
  ASSERT_EQ(seen.responses.size(), 1u);
  EXPECT_EQ(seen.responses[0].outcome, HttpOutcome::Error);
  // The address in the error text points a test's author to the answer that was left out.
  EXPECT_EQ(seen.responses[0].error, "no response scripted for https://nowhere/x");
}

TEST_F(FakeHttpClientTest, AbortBeforeDeliveryGivesAbortedOnceAndAfterDeliveryNothing) {
  http_->Respond("https://a/1", FakeHttpClient::Ok("one"));
  Seen aborted, done;
  auto first = Get("https://a/1", aborted);
  auto second = Get("https://a/1", done);
  // Abort does not call back at once either; the Aborted answer comes with the next frame, and a
  // second Abort adds nothing. The other request for the same address is not affected.
  first.Abort();
  first.Abort();
  EXPECT_TRUE(aborted.responses.empty());
  world_.RunFrames(1);
  ASSERT_EQ(aborted.responses.size(), 1u);
  EXPECT_EQ(aborted.responses[0].outcome, HttpOutcome::Aborted);
  ASSERT_EQ(done.responses.size(), 1u);
  // The answer has already been delivered, so this must not add an Aborted one.
  second.Abort();
  world_.RunFrames(2);
  EXPECT_EQ(done.responses.size(), 1u);
  EXPECT_EQ(done.responses[0].outcome, HttpOutcome::Success);
}

TEST_F(FakeHttpClientTest, RequestMadeInsideACallbackWaitsForTheNextFrame) {
  http_->Respond("https://a/1", FakeHttpClient::Ok("one"));
  Seen inner;
  // The inner request is made while answers are being delivered. It must wait for the next round,
  // or a callback that keeps asking again would never let the frame end.
  http_->Get(HttpRequest{"https://a/1"}, [&](const HttpResponse&) { Get("https://a/1", inner); });
  world_.RunFrames(1);
  EXPECT_TRUE(inner.responses.empty());
  world_.RunFrames(1);
  EXPECT_EQ(inner.responses.size(), 1u);
}

TEST_F(FakeHttpClientTest, DestroyedClientDeliversNothing) {
  http_->Respond("https://a/1", FakeHttpClient::Ok("one"));
  Seen seen;
  auto handle = Get("https://a/1", seen);
  // The handle outlives its client, so Abort has to cope with the client being gone. The waiting
  // callback is dropped without even an Aborted answer.
  http_.reset();
  handle.Abort();
  world_.RunFrames(2);
  EXPECT_TRUE(seen.responses.empty());
}

}  // namespace
}  // namespace engine
