#pragma once
// The HTTP client the game sees: GET requests whose completion is delivered on the main thread,
// in the input-and-callbacks phase of a frame after the one that started them.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct HttpRequest {
  std::string url;
  // A value of zero or below leaves that limit to the client's own default.
  double totalTimeoutSeconds = 10.0;
  double connectTimeoutSeconds = 10.0;
  // A larger answer is an error, not a larger buffer.
  size_t maxBodyBytes = 8 * 1024 * 1024;
};

enum class HttpOutcome {
  Success,             // finished with a 2xx status
  OtherStatus,         // finished with any other status
  Error,               // failed; the response's error says why
  Aborted,             // the handle aborted it
  ConnectionTimedOut,  // no connection within the connect time-out
  ProcessingTimedOut,  // connected, but the answer did not finish in time
};

std::string_view HttpOutcomeName(HttpOutcome outcome);

struct HttpResponse {
  HttpOutcome outcome = HttpOutcome::Error;
  long status = 0;  // the HTTP status when one was received, else 0
  std::string body;
  std::string error;
};

using HttpCallback = std::function<void(const HttpResponse&)>;

// Lets the caller abort a request. Copies address the same request; dropping the handle does
// not abort. After the request completed, or once its client is gone, Abort does nothing.
class HttpRequestHandle {
 public:
  HttpRequestHandle() = default;
  explicit HttpRequestHandle(std::function<void()> abort) : abort_(std::move(abort)) {}

  // The callback then receives Aborted in a later frame, unless it has already run.
  void Abort() const {
    if (abort_) abort_();
  }
  bool IsValid() const { return static_cast<bool>(abort_); }

 private:
  std::function<void()> abort_;
};

class IHttpClient {
 public:
  virtual ~IHttpClient() = default;
  // Starts a GET; onDone runs exactly once, never inside this call (unless the client is
  // destroyed first, in which case it never runs).
  virtual HttpRequestHandle Get(HttpRequest request, HttpCallback onDone) = 0;
};

}  // namespace engine
