/*
 * Fetches web addresses with curl's multi interface, advanced once a frame by Poll in the engine's
 * Input phase. Get creates a Transfer, which waits in running_ while curl works on it, or in
 * queued_ when it failed to start or was aborted. Queued results go out in a later frame, so Get
 * never calls back before it returns. Poll delivers finished transfers directly. The lists have no
 * lock, so calls and polling must share one thread.
 */
#include "device/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/OwnerScope.h"
#include "engine/Text.h"

namespace device {
namespace {

using engine::HttpOutcome;
using engine::HttpResponse;

// Must come before other curl use; call_once lets several clients share the one initialisation.
void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      engine::Log::Error("CurlHttpClient", "curl_global_init failed");
    }
  });
}

bool IsWebAddress(std::string_view url) {
  return engine::StartsWithIgnoringCase(url, "http://") || engine::StartsWithIgnoringCase(url, "https://");
}

// Rounded up, so that a positive time-out never becomes curl's "no limit" of zero.
long ToMilliseconds(double seconds) {
  // Written as a negation so that NaN is caught together with zero and negative values.
  if (!(seconds > 0)) return 0;
  constexpr double kMax = 24.0 * 3600.0 * 1000.0;
  // The cap of 86,400,000 ms fits a 32-bit long, so the cast cannot overflow. A time-out of 0.0004
  // s becomes 1 ms.
  return static_cast<long>(std::min(kMax, std::ceil(seconds * 1000.0)));
}

std::string BodyTooLarge(size_t cap) { return "response body exceeds " + std::to_string(cap) + " bytes"; }

HttpResponse Failure(std::string error) { return HttpResponse{HttpOutcome::Error, 0, {}, std::move(error)}; }

}  // namespace

class CurlHttpClient::Impl : public std::enable_shared_from_this<Impl> {
 public:
  // One request from Get to its callback. Curl holds raw pointers to it and to errorText, so it
  // lives on the heap behind a shared_ptr and must not move.
  struct Transfer {
    // Running owns the curl handles and sits in running_; Queued has its response ready; Delivered
    // is final, and an abort then does nothing.
    enum class State { Running, Queued, Delivered };

    engine::HttpRequest request;
    engine::HttpCallback onDone;
    State state = State::Running;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    bool bodyTooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
    HttpResponse response;       // while queued
    uint64_t queuedInFrame = 0;  // delivered in a frame after this one
  };

  explicit Impl(engine::Engine& engine) : engine_(engine) {
    GlobalInitOnce();
    multi_ = curl_multi_init();
    if (!multi_) engine::Log::Error("CurlHttpClient", "curl_multi_init failed; every request will fail");
  }
  ~Impl() { Shutdown(); }

  void StartPolling() {
    engine_.EveryFrame(scope_, engine::FramePhase::Input, [this] { Poll(); });
  }

  engine::HttpRequestHandle Get(engine::HttpRequest request, engine::HttpCallback onDone) {
    auto t = std::make_shared<Transfer>();
    t->request = std::move(request);
    t->onDone = std::move(onDone);
    Start(t);
    // Weak references keep the returned handle from prolonging the life of the client or the
    // transfer; aborting after either is gone does nothing.
    std::weak_ptr<Impl> weakSelf = weak_from_this();
    std::weak_ptr<Transfer> weakTransfer = t;
    return engine::HttpRequestHandle([weakSelf, weakTransfer] {
      auto self = weakSelf.lock();
      auto transfer = weakTransfer.lock();
      if (self && transfer) self->Abort(transfer);
    });
  }

  size_t PendingCount() const { return running_.size() + queued_.size(); }

  // Ends every transfer without calling anyone back; safe to call from inside a callback.
  void Shutdown() {
    // Both destructors come through here, so a second call must do nothing.
    if (closed_) return;
    closed_ = true;
    scope_.End();
    for (auto& [easy, t] : running_) {
      // Curl wants each easy handle out of the multi handle before it is cleaned up, and the multi
      // handle cleaned up last.
      curl_multi_remove_handle(multi_, easy);
      Release(*t);
      t->onDone = nullptr;
      t->state = Transfer::State::Delivered;
    }
    running_.clear();
    for (auto& t : queued_) {
      t->onDone = nullptr;
      t->state = Transfer::State::Delivered;
    }
    queued_.clear();
    if (multi_) curl_multi_cleanup(multi_);
    multi_ = nullptr;
  }

 private:
  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    // Subtracting from the cap avoids a sum that could overflow, and the min keeps the difference
    // from going below zero. With a cap of 1000 and 900 bytes stored, 100 more fit and a block of
    // 101 is refused. A cap of 0 refuses every non-empty block.
    if (length > t->request.maxBodyBytes - std::min(t->body.size(), t->request.maxBodyBytes)) {
      t->bodyTooLarge = true;
      return 0;  // anything but the length stops the transfer
    }
    t->body.append(data, length);
    return length;
  }

  // Every failure here goes through Queue rather than straight to the callback, so the caller has
  // its handle before it hears of the result.
  void Start(const std::shared_ptr<Transfer>& t) {
    if (!IsWebAddress(t->request.url)) {
      Queue(t, Failure("only http and https addresses are fetched: " + t->request.url));
      return;
    }
    if (!multi_) {
      Queue(t, Failure("the HTTP client could not start"));
      return;
    }
    t->easy = curl_easy_init();
    if (!t->easy) {
      Queue(t, Failure("could not create a transfer"));
      return;
    }
    // Curl does not copy this list, so the transfer keeps it until Release.
    t->headers = curl_slist_append(t->headers, "Cache-Control: no-cache, no-store");
    t->headers = curl_slist_append(t->headers, "Pragma: no-cache");

    const auto& r = t->request;
    CURL* e = t->easy;
    CURLcode failed = CURLE_OK;
    // Keeps the first error and skips the options after it, so one check below covers the whole
    // list.
    auto set = [&](CURLoption option, auto value) {
      if (failed == CURLE_OK) failed = curl_easy_setopt(e, option, value);
    };
    set(CURLOPT_ERRORBUFFER, t->errorText);
    set(CURLOPT_URL, r.url.c_str());
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    set(CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    set(CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, 5L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_TIMEOUT_MS, ToMilliseconds(r.totalTimeoutSeconds));
    set(CURLOPT_CONNECTTIMEOUT_MS, ToMilliseconds(r.connectTimeoutSeconds));
    // Refuses a declared length over the cap before any byte arrives; Write catches the rest.
    if (r.maxBodyBytes > 0) {
      // Zero is left out above because curl reads it as no limit; the min keeps a huge cap from
      // turning negative in the signed type.
      const auto cap = std::min<uint64_t>(r.maxBodyBytes, static_cast<uint64_t>(INT64_MAX));
      set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cap));
    }
    set(CURLOPT_HTTPHEADER, t->headers);
    set(CURLOPT_USERAGENT, "starnotes");
    set(CURLOPT_WRITEFUNCTION, &Impl::Write);
    set(CURLOPT_WRITEDATA, static_cast<void*>(t.get()));
    if (failed != CURLE_OK) {
      // Never run a transfer with part of its safety settings missing.
      const std::string why = curl_easy_strerror(failed);
      Release(*t);
      Queue(t, Failure("could not set up the request: " + why));
      return;
    }
    if (const CURLMcode added = curl_multi_add_handle(multi_, e); added != CURLM_OK) {
      const std::string why = curl_multi_strerror(added);
      // The handle never joined the multi handle, so it is released without being removed.
      Release(*t);
      Queue(t, Failure("could not start the request: " + why));
      return;
    }
    // Entered only after curl has accepted the handle, so running_ holds just what must later be
    // removed from multi_.
    running_.emplace(e, t);
  }

  void Abort(const std::shared_ptr<Transfer>& t) {
    if (closed_) return;
    switch (t->state) {
      case Transfer::State::Running:
        // Erased while t->easy still holds the key; Release sets it to null.
        running_.erase(t->easy);
        curl_multi_remove_handle(multi_, t->easy);
        Release(*t);
        Queue(t, HttpResponse{HttpOutcome::Aborted, 0, {}, "aborted"});
        break;
      case Transfer::State::Queued:
        // Replaces the response in place: the transfer is already in line, and a second entry
        // would deliver it twice.
        t->response = HttpResponse{HttpOutcome::Aborted, 0, {}, "aborted"};
        break;
      case Transfer::State::Delivered: break;
    }
  }

  void Queue(const std::shared_ptr<Transfer>& t, HttpResponse response) {
    t->state = Transfer::State::Queued;
    t->response = std::move(response);
    // A result queued in frame 10 is passed over by a poll in frame 10 and delivered by one in
    // frame 11.
    t->queuedInFrame = engine_.Time().frameCount;
    queued_.push_back(t);
  }

  // Input phase: what was queued in earlier frames, then the transfers curl has finished.
  void Poll() {
    auto keepAlive = shared_from_this();  // a callback may destroy the client
    const uint64_t frame = engine_.Time().frameCount;
    std::vector<std::shared_ptr<Transfer>> due;
    // Due transfers leave queued_ before any callback runs, since a callback may add to that list.
    // They remain Queued until delivered, so an abort from an earlier callback still changes their
    // response.
    std::erase_if(queued_, [&](const std::shared_ptr<Transfer>& t) {
      if (t->queuedInFrame >= frame) return false;
      due.push_back(t);
      return true;
    });
    for (auto& t : due) {
      // A callback may have shut the client down; the rest are then dropped unheard.
      if (closed_) return;
      Deliver(*t);
    }
    if (closed_ || running_.empty()) return;

    int stillRunning = 0;
    // Does what can be done now without waiting for the network, so the frame is not held up.
    curl_multi_perform(multi_, &stillRunning);
    // Collected first: the messages do not survive removing handles, and callbacks may start
    // or abort requests.
    std::vector<std::pair<std::shared_ptr<Transfer>, CURLcode>> finished;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      if (auto it = running_.find(message->easy_handle); it != running_.end())
        finished.emplace_back(it->second, message->data.result);
    }
    for (auto& [t, code] : finished) {
      if (closed_) return;
      if (t->state != Transfer::State::Running) continue;  // aborted by an earlier callback
      // Outcome questions the easy handle, so it must come before Release. The finished list keeps
      // the transfer alive once running_ lets go of it.
      t->response = Outcome(*t, code);
      running_.erase(t->easy);
      curl_multi_remove_handle(multi_, t->easy);
      Release(*t);
      Deliver(*t);
    }
  }

  static HttpResponse Outcome(Transfer& t, CURLcode code) {
    HttpResponse r;
    // The status stays 0 when no response came.
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    if (code == CURLE_OK) {
      // Any complete exchange keeps its body: 204 is a Success, 404 an OtherStatus with the error
      // page still readable.
      r.outcome = r.status >= 200 && r.status < 300 ? HttpOutcome::Success : HttpOutcome::OtherStatus;
      r.body = std::move(t.body);
      return r;
    }
    // Tested before the general text, because a block refused by Write reaches us as a plain write
    // error that says nothing of the cap.
    if (t.bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      r.outcome = HttpOutcome::Error;
      r.error = BodyTooLarge(t.request.maxBodyBytes);
      return r;
    }
    // The buffer has the more detailed message, but curl may leave it empty.
    r.error = t.errorText[0] != '\0' ? std::string(t.errorText) : std::string(curl_easy_strerror(code));
    if (code == CURLE_OPERATION_TIMEDOUT) {
      // Connected means curl was ready to send, or had sent, the request.
      curl_off_t pretransfer = 0;
      long requestSize = 0;
      curl_easy_getinfo(t.easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
      curl_easy_getinfo(t.easy, CURLINFO_REQUEST_SIZE, &requestSize);
      // With both values 0 the time ran out while connecting; a pretransfer time of 120000
      // microseconds means the server was reached and the wait was for its answer.
      const bool connected = pretransfer > 0 || requestSize > 0;
      r.outcome = connected ? HttpOutcome::ProcessingTimedOut : HttpOutcome::ConnectionTimedOut;
      return r;
    }
    r.outcome = HttpOutcome::Error;
    return r;
  }

  void Deliver(Transfer& t) {
    t.state = Transfer::State::Delivered;
    // Moved out first, so the callback and what it captured are freed when this call ends, even if
    // the transfer lives on.
    auto onDone = std::move(t.onDone);
    t.onDone = nullptr;
    if (!onDone) return;
    // An exception stops here, so the other transfers of the same poll are still delivered.
    try {
      onDone(t.response);
    } catch (const std::exception& e) {
      engine::Log::Error("CurlHttpClient", std::string("a completion callback threw: ") + e.what());
    } catch (...) {
      engine::Log::Error("CurlHttpClient", "a completion callback threw");
    }
  }

  // The curl side of a transfer; the caller has taken it out of the multi handle.
  static void Release(Transfer& t) {
    // The easy handle goes first because it still refers to the header list. Nulling both pointers
    // makes a second call harmless.
    if (t.easy) curl_easy_cleanup(t.easy);
    t.easy = nullptr;
    if (t.headers) curl_slist_free_all(t.headers);
    t.headers = nullptr;
  }

  engine::Engine& engine_;
  CURLM* multi_ = nullptr;
  // Keyed by the easy handle, as that is how curl's messages name a finished transfer.
  std::unordered_map<CURL*, std::shared_ptr<Transfer>> running_;
  std::vector<std::shared_ptr<Transfer>> queued_;
  bool closed_ = false;
  // The polling; ended by Shutdown.
  engine::OwnerScope scope_;
};

// Has to be a shared_ptr: Get and Poll ask the Impl for references to itself.
CurlHttpClient::CurlHttpClient(engine::Engine& engine) : impl_(std::make_shared<Impl>(engine)) {
  impl_->StartPolling();
}

// Called outright, because a Poll in progress may keep the Impl alive after the client is gone.
CurlHttpClient::~CurlHttpClient() { impl_->Shutdown(); }

engine::HttpRequestHandle CurlHttpClient::Get(engine::HttpRequest request, engine::HttpCallback onDone) {
  return impl_->Get(std::move(request), std::move(onDone));
}

size_t CurlHttpClient::PendingCount() const { return impl_->PendingCount(); }

}  // namespace device
