/*
 * Answers HTTP requests from scripted responses or a handler. Get picks the response at once,
 * preferring one scripted for the exact URL, and posts its delivery to the engine, so the callback
 * never runs inside Get. Until then the call waits in pending_, where an abort can still swap its
 * response.
 */
#include "engine/FakeHttpClient.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

struct FakeHttpClient::Call {
  HttpResponse response;
  HttpCallback onDone;
  bool done = false;
};

FakeHttpClient::FakeHttpClient(Engine& engine) : engine_(engine) {}

FakeHttpClient::~FakeHttpClient() = default;

void FakeHttpClient::Respond(std::string url, HttpResponse response) {
  // Replaces an earlier response for the same URL; requests do not use it up.
  scripted_[std::move(url)] = std::move(response);
}

void FakeHttpClient::RespondWith(Handler handler) { handler_ = std::move(handler); }

HttpRequestHandle FakeHttpClient::Get(HttpRequest request, HttpCallback onDone) {
  requests_.push_back(request);
  auto call = std::make_shared<Call>();
  call->onDone = std::move(onDone);
  if (auto it = scripted_.find(request.url); it != scripted_.end())
    call->response = it->second;
  else if (handler_)
    call->response = handler_(request);
  else
    call->response = Failure(HttpOutcome::Error, "no response scripted for " + request.url);
  pending_.push_back(call);

  // Weak, so that pending_ alone keeps a waiting call alive.
  std::weak_ptr<Call> weakCall = call;
  engine_.Post(scope_, [this, weakCall] {
    auto call = weakCall.lock();
    if (!call || call->done) return;
    call->done = true;
    // Dropped before the callback runs, so PendingCount called from there no longer counts this
    // call.
    std::erase(pending_, call);
    auto onDone = std::move(call->onDone);
    if (onDone) onDone(call->response);
  });
  // The delivery is already posted for the next frame; an abort only changes what it carries.
  return HttpRequestHandle([weakCall] {
    if (auto call = weakCall.lock(); call && !call->done) call->response = Failure(HttpOutcome::Aborted);
  });
}

// Aborted and unanswered requests count too.
size_t FakeHttpClient::RequestCount(std::string_view url) const {
  return static_cast<size_t>(
      std::count_if(requests_.begin(), requests_.end(), [&](const HttpRequest& r) { return r.url == url; }));
}

size_t FakeHttpClient::PendingCount() const { return pending_.size(); }

HttpResponse FakeHttpClient::Ok(std::string body, long status) {
  return HttpResponse{HttpOutcome::Success, status, std::move(body), {}};
}

HttpResponse FakeHttpClient::Status(long status, std::string body) {
  // 204 gives Success, 302 or 404 OtherStatus; Ok reports Success whatever status it is given.
  const bool success = status >= 200 && status < 300;
  return HttpResponse{success ? HttpOutcome::Success : HttpOutcome::OtherStatus, status, std::move(body), {}};
}

HttpResponse FakeHttpClient::Failure(HttpOutcome outcome, std::string error) {
  return HttpResponse{outcome, 0, {}, std::move(error)};
}

}  // namespace engine
