#include "device/CurlHttpClient.h"

#include <gtest/gtest.h>

// The installed cpp-httplib is a compiled library: these tests need device_tests built with its
// pkg-config flags and linked with it (the flags define CPPHTTPLIB_OPENSSL_SUPPORT).
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/Loopback.h"
#include "support/TestWorld.h"

namespace device {
namespace {

using engine::FramePhase;
using engine::HttpOutcome;
using engine::HttpRequest;
using engine::HttpResponse;

// Eight of the 512-byte pieces that /big-chunked sends. The outcome table caps a body at kBigBody
// - 1 and expects the text "4095 bytes", so a change here must be made in that string too.
constexpr size_t kBigBody = 4096;

// The client's peer on 127.0.0.1, with a route for each outcome.
class LoopbackServer : public testing_support::LoopbackServer {
 public:
  LoopbackServer() {
    auto& server = Server();
    // In seconds. An idle kept-alive connection holds a server worker, so it is dropped soon, yet
    // it lasts long enough for a request sent straight after another to reuse it.
    server.set_keep_alive_timeout(1);
    server.Get("/ok", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        cacheControl_ = req.get_header_value("Cache-Control");
        pragma_ = req.get_header_value("Pragma");
      }
      res.set_content("hello", "text/plain");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("nope", "text/plain");
    });
    server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      // The answer is held back until Stall() returns. The tests rely on that taking longer than
      // their 0.3 second time-out.
      Stall();
      res.set_content("late", "text/plain");
    });
    server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(kBigBody, 'x'), "text/plain");
    });
    // No Content-Length: only counting while receiving can catch it.
    server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
      // cpp-httplib calls the provider again and again with the number of bytes written so far.
      // Offsets 0, 512, ... 3584 each send a piece, and offset 4096 ends the body. With a cap of
      // 1000 the second piece already brings the total to 1024.
      res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= kBigBody) {
          sink.done();
          return true;
        }
        const std::string piece(512, 'y');
        return sink.write(piece.data(), piece.size());
      });
    });
    server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      // The first address is plain http, so a check of the requested address alone lets it pass.
      // The file scheme appears only once the redirect is followed.
      res.set_redirect("file:///etc/passwd");
    });
    // Comes last, so that the routes are in place before the first request can be served.
    Start();
  }
  // The routes read the members below: stop answering before they go.
  ~LoopbackServer() override { Stop(); }

  std::string CacheControl() {
    std::lock_guard lock(mutex_);
    return cacheControl_;
  }
  std::string Pragma() {
    std::lock_guard lock(mutex_);
    return pragma_;
  }

 private:
  std::string cacheControl_;
  std::string pragma_;
};

using testing_support::RefusingPort;

// A loopback port whose accept queue is full and never drained: the kernel drops further
// connection attempts, so a connect hangs until its time-out.
class SilentPort {
 public:
  SilentPort() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which lets the kernel pick a free one at bind. getsockname then tells
    // which port it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 0);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Linux still queues one connection with a backlog of 0, so several attempts are made to be
    // sure the queue is full. They are non-blocking because those that don't fit would hang here
    // just as the client's connect is meant to.
    for (int i = 0; i < 4; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      (void)::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
      // Kept open until the destructor: closing these early would give up the attempts that keep
      // the port silent.
      fillers_.push_back(fd);
    }
  }
  ~SilentPort() {
    for (int fd : fillers_) ::close(fd);
    ::close(listener_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

// What one request's callback saw. It counts calls instead of setting a flag, so that a second
// call shows up, and it is held by shared_ptr so that a callback still waiting inside the client
// keeps its target alive.
struct Completion {
  int calls = 0;
  std::optional<HttpResponse> response;
  std::vector<FramePhase> phases;
};

class CurlHttpClientTest : public ::testing::Test {
 protected:
  // The client already exists here, being built by a member initializer, but no request has
  // started yet, and libcurl looks up the proxy variables when it sets up a transfer.
  void SetUp() override {
    // Nothing but 127.0.0.1 is contacted, whatever proxy the machine names.
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      ::unsetenv(name);
  }

  engine::Engine& Engine() { return world_.Engine(); }

  // The returned handle is needed only for Abort(). Several tests drop it at once and still expect
  // their answer, so letting go of it must not cancel the request.
  engine::HttpRequestHandle Start(HttpRequest request, std::shared_ptr<Completion> into) {
    return client_->Get(std::move(request), [this, into](const HttpResponse& r) {
      into->calls++;
      into->response = r;
      into->phases.push_back(Engine().Phase());
    });
  }

  // Gives both time-outs the same value. A test that needs them to differ builds the HttpRequest
  // itself. The default body cap is 1 MiB.
  static HttpRequest Request(std::string url, double timeout = 2.0, size_t maxBody = 1 << 20) {
    return HttpRequest{std::move(url), timeout, timeout, maxBody};
  }

  // The transfers run on real sockets, so frames are stepped on the wall clock with a short
  // sleep between them (in this test only: the I/O under test is real, not virtual time).
  bool StepUntil(const std::function<bool()>& done, double seconds = 5.0) {
    // The default of 5 seconds is longer than the 2 second request time-out, so a hanging transfer
    // ends with an outcome to look at before the stepping gives up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so an answer delivered by the last frame still
    // counts.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      world_.RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool StepUntilDone(const std::shared_ptr<Completion>& c, double seconds = 5.0) {
    return StepUntil([&] { return c->calls > 0; }, seconds);
  }

  // Members go in reverse order: first the client, then the world whose engine it was given, then
  // the server.
  LoopbackServer server_;
  testing_support::TestWorld world_;
  std::unique_ptr<CurlHttpClient> client_ = std::make_unique<CurlHttpClient>(world_.Engine());
};

TEST_F(CurlHttpClientTest, GoodAnswerArrivesInALaterInputPhaseWithCachingAskedOff) {
  auto c = std::make_shared<Completion>();
  Start(Request(server_.Url("/ok")), c);
  // Get() must return before the callback can run, even if the answer is quick.
  EXPECT_EQ(c->calls, 0);
  ASSERT_TRUE(StepUntilDone(c));
  EXPECT_EQ(c->response->outcome, HttpOutcome::Success);
  EXPECT_EQ(c->response->status, 200);
  EXPECT_EQ(c->response->body, "hello");
  // Comparing the whole vector also proves that there was just one call.
  EXPECT_EQ(c->phases, std::vector<FramePhase>{FramePhase::Input});
  // The handler stored both headers before it answered, so they are settled once the answer has
  // arrived.
  EXPECT_EQ(server_.CacheControl(), "no-cache, no-store");
  EXPECT_EQ(server_.Pragma(), "no-cache");
  EXPECT_EQ(client_->PendingCount(), 0u);
}

// One row of the outcome table. The address is a function because the ports are known only at run
// time, and a status of 0 means that the status is not checked.
struct OutcomeCase {
  const char* name;
  std::function<std::string(LoopbackServer&, RefusingPort&)> url;
  double timeout;
  size_t maxBody;
  HttpOutcome outcome;
  long status;
  std::string bodyOrError;  // the body on a finished transfer, a part of the error otherwise
};

TEST_F(CurlHttpClientTest, EachWayARequestEndsHasItsOutcome) {
  RefusingPort refusing;
  auto path = [](std::string p) { return [p](LoopbackServer& s, RefusingPort&) { return s.Url(p); }; };
  auto fixed = [](std::string u) { return [u](LoopbackServer&, RefusingPort&) { return u; }; };
  // The two /big rows pin the edge of the cap: 4096 bytes pass with a cap of 4096 and fail with
  // 4095.
  const std::vector<OutcomeCase> cases = {
      {"404", path("/missing"), 2.0, 1 << 20, HttpOutcome::OtherStatus, 404, "nope"},
      {"stall", path("/stall"), 0.3, 1 << 20, HttpOutcome::ProcessingTimedOut, 0, "timed out"},
      // curl reports a refused connection at once as a failure to connect, not a time-out.
      {"refused", [](LoopbackServer&, RefusingPort& r) { return r.Url(); }, 2.0, 1 << 20, HttpOutcome::Error, 0,
       "Couldn't connect to server"},
      {"body at the cap", path("/big"), 2.0, kBigBody, HttpOutcome::Success, 200, std::string(kBigBody, 'x')},
      {"declared body over the cap", path("/big"), 2.0, kBigBody - 1, HttpOutcome::Error, 0,
       "response body exceeds 4095 bytes"},
      {"streamed body over the cap", path("/big-chunked"), 2.0, 1000, HttpOutcome::Error, 0,
       "response body exceeds 1000 bytes"},
      {"file address", fixed("file:///etc/passwd"), 2.0, 1 << 20, HttpOutcome::Error, 0,
       "only http and https addresses are fetched"},
      {"ftp address", fixed("ftp://127.0.0.1/x"), 2.0, 1 << 20, HttpOutcome::Error, 0,
       "only http and https addresses are fetched"},
      {"redirect to a file", path("/to-file"), 2.0, 1 << 20, HttpOutcome::Error, 0, "Protocol \"file\" not supported"},
  };
  // One client serves every row in turn, so a failed transfer must also leave it fit for the next
  // request.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto c = std::make_shared<Completion>();
    Start(Request(k.url(server_, refusing), k.timeout, k.maxBody), c);
    EXPECT_EQ(c->calls, 0);
    ASSERT_TRUE(StepUntilDone(c));
    // Two spare frames give a wrong second callback the chance to show.
    world_.RunFrames(2);
    EXPECT_EQ(c->calls, 1);
    EXPECT_EQ(c->phases.front(), FramePhase::Input);
    // Names are compared instead of enum values so that a failure prints readable text.
    EXPECT_EQ(engine::HttpOutcomeName(c->response->outcome), engine::HttpOutcomeName(k.outcome))
        << c->response->error;
    if (k.status != 0) {
      EXPECT_EQ(c->response->status, k.status);
    }
    const bool finished = k.outcome == HttpOutcome::Success || k.outcome == HttpOutcome::OtherStatus;
    if (finished) {
      EXPECT_EQ(c->response->body, k.bodyOrError);
    } else {
      // Only a part has to match, which leaves room for other detail around the text.
      EXPECT_NE(c->response->error.find(k.bodyOrError), std::string::npos) << c->response->error;
    }
  }
}

TEST_F(CurlHttpClientTest, RefusedAddressIsAnsweredInTheNextFrameNotInsideGet) {
  auto c = std::make_shared<Completion>();
  Start(Request("file:///etc/passwd"), c);
  EXPECT_EQ(c->calls, 0);
  world_.RunFrames(1);
  ASSERT_EQ(c->calls, 1);
  EXPECT_EQ(c->response->outcome, HttpOutcome::Error);
  EXPECT_EQ(c->phases.front(), FramePhase::Input);

  // Asked from a timer, which runs in phase 1 before the client's poll: still a later frame.
  auto fromTimer = std::make_shared<Completion>();
  // The lambda holds locals by reference, which is fine because the timer fires in the next
  // RunFrames, inside this scope. The request is then made in the middle of that frame, and its
  // answer has to wait for the one after.
  Engine().AddTimer(Engine().Scope(), 0, [&] { Start(Request("file:///etc/passwd"), fromTimer); });
  world_.RunFrames(1);
  EXPECT_EQ(fromTimer->calls, 0);
  world_.RunFrames(1);
  EXPECT_EQ(fromTimer->calls, 1);
}

// The first request leaves an open connection that the second can take over. Such a transfer has
// no connect stage, so a rule that reads a missing connect time as an unfinished connect would
// give the wrong outcome.
TEST_F(CurlHttpClientTest, TimeOutOnAReusedConnectionIsAProcessingTimeOut) {
  auto first = std::make_shared<Completion>();
  Start(Request(server_.Url("/ok")), first);
  ASSERT_TRUE(StepUntilDone(first));
  auto second = std::make_shared<Completion>();
  Start(Request(server_.Url("/stall"), 0.3), second);
  ASSERT_TRUE(StepUntilDone(second));
  EXPECT_EQ(engine::HttpOutcomeName(second->response->outcome), "ProcessingTimedOut") << second->response->error;
}

TEST_F(CurlHttpClientTest, ConnectThatNeverCompletesIsAConnectionTimeOut) {
  SilentPort silent;
  auto c = std::make_shared<Completion>();
  // Built by hand because the two time-outs must differ here, unlike in Request().
  Start(HttpRequest{silent.Url(), 2.0, 0.3, 1 << 20}, c);
  ASSERT_TRUE(StepUntilDone(c));
  EXPECT_EQ(engine::HttpOutcomeName(c->response->outcome), "ConnectionTimedOut") << c->response->error;
  EXPECT_EQ(c->phases.front(), FramePhase::Input);
}

TEST_F(CurlHttpClientTest, AbortGivesAbortedOnceInALaterInputPhase) {
  auto c = std::make_shared<Completion>();
  auto handle = Start(Request(server_.Url("/stall")), c);
  // A few frames let the transfer get under way, so the abort hits a running request and not one
  // that has yet to start.
  world_.RunFrames(3);
  handle.Abort();
  EXPECT_EQ(c->calls, 0);
  // A repeated Abort() before delivery, and another after it below, must not add a second
  // callback.
  handle.Abort();
  world_.RunFrames(1);
  ASSERT_EQ(c->calls, 1);
  EXPECT_EQ(c->response->outcome, HttpOutcome::Aborted);
  EXPECT_EQ(c->phases.front(), FramePhase::Input);
  handle.Abort();
  world_.RunFrames(3);
  EXPECT_EQ(c->calls, 1);
  EXPECT_EQ(client_->PendingCount(), 0u);
}

TEST_F(CurlHttpClientTest, AbortAfterCompletionChangesNothing) {
  auto c = std::make_shared<Completion>();
  auto handle = Start(Request(server_.Url("/ok")), c);
  ASSERT_TRUE(StepUntilDone(c));
  // The request is already finished, so the handle has nothing left to end and the recorded
  // success must stand.
  handle.Abort();
  world_.RunFrames(3);
  EXPECT_EQ(c->calls, 1);
  EXPECT_EQ(c->response->outcome, HttpOutcome::Success);
}

TEST_F(CurlHttpClientTest, DestroyedClientCallsNoOneBack) {
  auto stalled = std::make_shared<Completion>();
  auto refused = std::make_shared<Completion>();
  auto handle = Start(Request(server_.Url("/stall")), stalled);
  world_.RunFrames(3);
  // Now one transfer is running and one refusal waits for the next frame, so destroying the client
  // has to drop both kinds of pending work.
  Start(Request("ftp://127.0.0.1/x"), refused);
  client_.reset();
  // The handle outlives its client here, and Abort() must cope with that.
  handle.Abort();
  world_.RunFrames(5);
  EXPECT_EQ(stalled->calls, 0);
  EXPECT_EQ(refused->calls, 0);
}

TEST_F(CurlHttpClientTest, ThrowingCallbackIsLoggedAndTheOthersStillRun) {
  auto later = std::make_shared<Completion>();
  // Both refusals fall due in the same frame and this one is first, so the exception must be
  // caught per callback for the second to be reached.
  client_->Get(Request("ftp://127.0.0.1/x"), [](const HttpResponse&) { throw std::runtime_error("boom"); });
  Start(Request("ftp://127.0.0.1/y"), later);
  world_.RunFrames(1);
  EXPECT_TRUE(world_.Logged("[CurlHttpClient]a completion callback threw: boom"));
  EXPECT_EQ(later->calls, 1);
}

TEST_F(CurlHttpClientTest, ClientDestroyedInsideACallbackStopsTheOtherCallbacks) {
  auto calls = std::make_shared<int>(0);
  for (int i = 0; i < 2; ++i)
    client_->Get(Request("ftp://127.0.0.1/x"), [this, calls](const HttpResponse&) {
      // Counted before the reset, since destroying the client may also destroy the closure that
      // holds calls.
      ++*calls;
      client_.reset();
    });
  world_.RunFrames(3);
  // Both answers were due in one frame. The first callback destroys the client in the middle of
  // delivery, so the second must not run.
  EXPECT_EQ(*calls, 1);
}

}  // namespace
}  // namespace device

#else

// Shows up as skipped in the results, so a build without the library can't pass for one that ran
// these tests.
TEST(CurlHttpClientTest, NeedsTheLoopbackServerLibrary) {
  GTEST_SKIP() << "device_tests is not linked with cpp-httplib (pkg-config cpp-httplib); "
                  "the HTTP client's loopback tests did not run";
}

#endif
