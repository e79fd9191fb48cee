#pragma once
// An HTTP client for tests of the game's code: answers come from a script, by address or from a
// handler, and are delivered in phase 1 of the next frame; every request is recorded.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Http.h"
#include "engine/OwnerScope.h"

namespace engine {

class Engine;

class FakeHttpClient : public IHttpClient {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  explicit FakeHttpClient(Engine& engine);
  ~FakeHttpClient() override;
  FakeHttpClient(const FakeHttpClient&) = delete;
  FakeHttpClient& operator=(const FakeHttpClient&) = delete;

  // The answer for requests to exactly this address (replacing an earlier one).
  void Respond(std::string url, HttpResponse response);
  // Answers every address without a scripted answer.
  void RespondWith(Handler handler);
  // Requests that nothing answers get an Error "no response scripted for " + address.

  HttpRequestHandle Get(HttpRequest request, HttpCallback onDone) override;

  // Every request, in the order they were made.
  const std::vector<HttpRequest>& Requests() const { return requests_; }
  size_t RequestCount(std::string_view url) const;
  // Requests whose callback has not run yet.
  size_t PendingCount() const;

  // Ready-made answers.
  static HttpResponse Ok(std::string body, long status = 200);
  static HttpResponse Status(long status, std::string body = {});
  static HttpResponse Failure(HttpOutcome outcome, std::string error = {});

 private:
  struct Call;

  Engine& engine_;
  std::map<std::string, HttpResponse, std::less<>> scripted_;
  Handler handler_;
  std::vector<HttpRequest> requests_;
  std::vector<std::shared_ptr<Call>> pending_;
  // The posted deliveries; they end with this client, before what they read.
  OwnerScope scope_;
};

}  // namespace engine
