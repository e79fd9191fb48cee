/*
 * Fetches the advert list and its pictures over HTTP for a requester identified by an owner scope.
 * The endpoint comes from a settings file in the content folder, and an empty or placeholder host
 * stops a request before it is sent. JSON and picture requests share Get, which checks the
 * address, sets the limits and sorts the outcomes; the callers then only validate and decode the
 * body. FetchTidalAdcInfo builds on HTTPReqJson, so its text has passed the brace test before it
 * is parsed.
 */
#include "ads/TidalAdAdc.h"

#include <fmt/format.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <utility>

#include "ads/WebAdInfo.h"
#include "engine/AppInfo.h"
#include "engine/ContentPaths.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Texture.h"

namespace com::lumora::stagehand::webview {

namespace {

using engine::HttpOutcome;
using engine::HttpResponse;

// The endpoint answers in a few hundred bytes; pictures are a few hundred kilobytes.
constexpr double kJsonTimeoutSeconds = 2.0;
constexpr size_t kJsonBodyCap = 1024 * 1024;
// Get uses the value both for connecting and for the whole request, so a picture has ten seconds
// in all, not ten more once connected.
constexpr double kTextureTimeoutSeconds = 10.0;
constexpr size_t kTextureBodyCap = 10 * 1024 * 1024;

// Runs in phase 1 of the next frame, like every other completion, so a caller never sees its
// callback inside the call that started it.
void Deliver(const engine::OwnerScope& owner, std::function<void()> work) {
  // Without an engine there is no next frame to post to; the work then runs inside this call,
  // provided the owner's scope is still open.
  if (engine::Engine* engine = engine::Engine::Current())
    engine->Post(owner, std::move(work));
  else if (owner.IsOpen())
    work();
}

// For failures found before a request is sent. Going through Deliver makes them reach the caller
// the way a network failure would, after the starting call has returned. The text is moved into
// the closure because it has to outlive this call.
void FailLater(const engine::OwnerScope& owner, const TidalAdAdc::FailCallback& onFail, std::string text) {
  if (!onFail) return;
  Deliver(owner, [onFail, text = std::move(text)] { onFail(text); });
}

// The file is read anew on each call. No engine, no file, unreadable JSON and a missing member all
// end in the same logged error and an empty text, which IsConfigured then reports as not
// configured.
std::string ReadEndpointSetting(std::string_view member) {
  engine::Engine* engine = engine::Engine::Current();
  const engine::ContentRoot* content = engine ? engine->Services().content : nullptr;
  std::optional<std::string> text = content ? content->ReadText(TidalAdAdc::kEndpointSettingsPath) : std::nullopt;
  if (text) {
    if (const auto json = engine::json::Parse(*text)) {
      // An empty text is a setting too: not configured.
      if (auto value = engine::json::Text(*json, member)) return *value;
    }
  }
  engine::Log::Error("TidalAdAdc", fmt::format("the setting \"{}\" is missing from {}", member,
                                               TidalAdAdc::kEndpointSettingsPath));
  return {};
}

bool IsWebAddress(std::string_view address) {
  auto startsWith = [address](std::string_view prefix) {
    if (address.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

engine::IHttpClient* HttpClient() {
  engine::Engine* engine = engine::Engine::Current();
  return engine ? engine->Services().http : nullptr;
}

// The shared GET: success bodies go to onBody; the other outcomes are reported as the endpoint
// rules say. A status other than success calls neither callback.
void Get(const engine::OwnerScope& owner, std::string address, double timeoutSeconds, size_t bodyCap,
         std::function<void(const std::string&)> onBody, TidalAdAdc::FailCallback onFail) {
  // The tests run from the general to the particular: a client, then the scheme, then the host.
  // Each refusal logs, reports through FailLater and returns, so nothing is sent.
  engine::IHttpClient* http = HttpClient();
  if (!http) {
    engine::Log::Error("TidalAdAdc", "no HTTP client, skip loading " + address);
    FailLater(owner, onFail, "no HTTP client");
    return;
  }
  if (!IsWebAddress(address)) {
    engine::Log::Error("TidalAdAdc", "not an http or https address, skip loading " + address);
    FailLater(owner, onFail, "not an http or https address: " + address);
    return;
  }
  if (!TidalAdAdc::IsConfigured(address)) {
    engine::Log::Info("TidalAdAdc", "the host is not configured, skip loading " + address);
    FailLater(owner, onFail, "not configured: " + address);
    return;
  }
  engine::HttpRequest request;
  request.url = address;
  request.totalTimeoutSeconds = timeoutSeconds;
  request.connectTimeoutSeconds = timeoutSeconds;
  request.maxBodyBytes = bodyCap;
  auto fail = [onFail](const std::string& text) {
    if (onFail) onFail(text);
  };
  // The answer is the requester's: it is dropped once the requester has gone.
  http->Get(std::move(request), owner.Guard([address, onBody = std::move(onBody), fail](const HttpResponse& response) {
    switch (response.outcome) {
      case HttpOutcome::Success:
        // Called without a test for emptiness, so each caller of Get must pass a body handler.
        onBody(response.body);
        return;
      case HttpOutcome::OtherStatus:
        engine::Log::Warning("TidalAdAdc", fmt::format("{} answered with status {}", address, response.status));
        return;
      // With the client message "reset" the text reads "Request Finished with Error! reset"
      // followed by a second line naming the address; with an empty message it ends in "No
      // Exception" and has no second line.
      case HttpOutcome::Error: {
        // The client's message stands in for the exception; where it happened is the address.
        std::string text = "Request Finished with Error! " +
                           (response.error.empty() ? std::string("No Exception")
                                                   : response.error + "\n  at GET " + address);
        engine::Log::Error(text);
        fail(text);
        return;
      }
      case HttpOutcome::Aborted:
        engine::Log::Warning("Request Aborted!");
        fail("Request Aborted!");
        return;
      case HttpOutcome::ConnectionTimedOut:
        engine::Log::Error("Connection Timed Out!");
        fail("Connection Timed Out!");
        return;
      case HttpOutcome::ProcessingTimedOut:
        engine::Log::Error("Processing the request Timed Out!");
        fail("Processing the request Timed Out!");
        return;
    }
  }));
}

// Lets an object through that is followed by separators: "{...};" and a newline is cut back to
// "{...}", which then passes the closing brace test in HTTPReqJson. Text made only of these
// characters becomes empty.
std::string StripTrailing(std::string text) {
  size_t end = text.size();
  while (end > 0) {
    const char c = text[end - 1];
    if (c != '\n' && c != ' ' && c != ';' && c != ',') break;
    --end;
  }
  text.resize(end);
  return text;
}

}  // namespace

// Trailing slashes go because the request path starts with one of its own; otherwise the joined
// address would hold a double slash.
std::string TidalAdAdc::AdEndpointBase() {
  std::string base = ReadEndpointSetting("adEndpoint");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::string TidalAdAdc::WebSiteBase() { return ReadEndpointSetting("webSite"); }

bool TidalAdAdc::IsConfigured(std::string_view address) {
  std::string_view host = address;
  if (const size_t scheme = host.find("://"); scheme != std::string_view::npos) host.remove_prefix(scheme + 3);
  host = host.substr(0, host.find_first_of("/?#"));
  if (const size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
  // A bracketed IPv6 host contains colons of its own, so nothing is cut from it.
  if (const size_t colon = host.rfind(':'); colon != std::string_view::npos && host.find(']') == std::string_view::npos)
    host = host.substr(0, colon);
  while (!host.empty() && host.back() == '.') host.remove_suffix(1);
  if (host.empty()) return false;
  std::string lower(host);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The dot in the suffix matters: "notinvalid" is a usable host, "x.invalid" is not.
  return lower != "invalid" && !lower.ends_with(".invalid");
}

void TidalAdAdc::FetchTidalAdcInfo(const engine::OwnerScope& owner, std::string_view packageName,
                                   std::string_view channelName, InfoCallback onSuccess, FailCallback onFail) {
  engine::Engine* engine = engine::Engine::Current();
  const engine::AppInfo* app = engine ? engine->Services().app : nullptr;
  // Anything but an iPhone player asks as "android", including the editor and a run without
  // application info.
  const char* platform = (app && app->platform == engine::RuntimePlatform::IPhonePlayer) ? "ios" : "android";
  const std::string base = AdEndpointBase();
  // Tested on the base alone, before the query is built, so the caller gets a plain reason and not
  // a complaint about a malformed address.
  if (!IsConfigured(base)) {
    FailLater(owner, onFail, "the advert endpoint is not configured");
    return;
  }
  const std::string address = base + fmt::format("/ads/?p={0}&b={1}&f=json&c={2}", platform, packageName, channelName);
  HTTPReqJson(
      owner, address,
      [onSuccess, onFail](const std::string& text) {
        // Two tests guard onSuccess: the braces were checked by HTTPReqJson, and the content is
        // checked here. A body such as "{oops}" passes the first and fails the second.
        std::string why;
        std::optional<WebAdInfo> info = WebAdInfo::FromJson(text, &why);
        if (!info) {
          // Looks like an object but does not read as one: the caller still hears of it.
          engine::Log::Error("TidalAdAdc", "the advert configuration does not read: " + why);
          if (onFail) onFail("not a valid json: " + why);
          return;
        }
        if (onSuccess) onSuccess(*info);
      },
      onFail);
}

void TidalAdAdc::HTTPReqJson(const engine::OwnerScope& owner, std::string_view address, TextCallback onSuccess,
                             FailCallback onFail) {
  Get(
      owner, std::string(address), kJsonTimeoutSeconds, kJsonBodyCap,
      [onSuccess, onFail](const std::string& body) {
        std::string text = StripTrailing(body);
        // A cheap test that turns away replies such as an HTML page; it does not prove that the
        // JSON is well formed.
        if (text.starts_with('{') && text.ends_with('}')) {
          if (onSuccess) onSuccess(text);
        } else if (onFail) {
          onFail("not a valid json");
        }
      },
      onFail);
}

void TidalAdAdc::HTTPFetchTexture(const engine::OwnerScope& owner, engine::SceneObject* parent,
                                  std::string_view address, TextureCallback onSuccess, FailCallback onFail) {
  // The parent may be destroyed while the picture loads, so a handle travels with the request and
  // onSuccess must check it before use. The owner's scope is a separate matter: once that is
  // closed, no callback runs.
  engine::Handle<engine::SceneObject> parentHandle(parent);
  // Copied because the view may not outlive this call, while the name is needed when the answer
  // arrives.
  std::string name(address);
  Get(
      owner, std::string(address), kTextureTimeoutSeconds, kTextureBodyCap,
      [parentHandle, name, onSuccess, onFail](const std::string& body) {
        std::string why;
        // Looks at the body's bytes in place, so the span is good only while this callback runs.
        auto bytes = std::span(reinterpret_cast<const unsigned char*>(body.data()), body.size());
        std::shared_ptr<engine::Texture> texture = engine::DecodeImage(bytes, name, &why);
        if (!texture) {
          std::string text = "not a valid image: " + why;
          engine::Log::Error("TidalAdAdc", name + " " + text);
          if (onFail) onFail(text);
          return;
        }
        if (onSuccess) onSuccess(parentHandle, std::move(texture));
      },
      onFail);
}

}  // namespace com::lumora::stagehand::webview
