#pragma once
// The desktop HTTP client: libcurl's multi interface, driven from the frame loop's input phase,
// so transfers run without worker threads and every completion arrives in phase 1.
#include <cstddef>
#include <memory>

#include "engine/Http.h"

namespace engine {
class Engine;
}

namespace device {

// GET over http and https only, with certificates always verified, caching asked off, the
// request's time-outs and a cap on the body.
//
// Time-outs: a transfer that curl stops for time is a ConnectionTimedOut when curl never got
// as far as sending the request (TCP connect and, for https, the TLS handshake unfinished),
// and a ProcessingTimedOut once it had; that is what curl's pre-transfer time and request size
// report. A refused connection is an Error.
class CurlHttpClient : public engine::IHttpClient {
 public:
  // Polls in the engine's input phase; the engine outlives the client.
  explicit CurlHttpClient(engine::Engine& engine);
  // Pending requests end here without their callbacks.
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  engine::HttpRequestHandle Get(engine::HttpRequest request, engine::HttpCallback onDone) override;

  // Requests whose callback has not run yet.
  size_t PendingCount() const;

 private:
  class Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace device
