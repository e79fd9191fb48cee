/*
 * Works out the package identifier and store addresses and serves them by reference. The three
 * accessors go through one locked getter, which combines the platform data with a JSON settings
 * file on its first successful call and keeps the result. Until platform data exists, each call
 * computes defaults without reading the file.
 */
#include "game/GameConsts.h"

#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/AppInfo.h"
#include "engine/ContentPaths.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace {
constexpr const char* kStoreSettingsPath = "settings/store.json";

// A field without text gives an empty string and a warning, so one bad field does not cost the
// other.
std::string ReadField(const nlohmann::json& json, const char* name) {
  if (auto text = engine::json::Text(json, name)) return *text;
  engine::Log::Warning("GameConsts", std::string(kStoreSettingsPath) + " has no text field '" + name + "'");
  return {};
}
}  // namespace

StoreSettings StoreSettings::Load(const engine::ContentRoot* content) {
  StoreSettings settings;
  if (!content) {
    engine::Log::Error("GameConsts", "no content folder; store addresses are empty");
    return settings;
  }
  const auto text = content->ReadText(kStoreSettingsPath);
  if (!text) {
    engine::Log::Error("GameConsts", std::string("cannot read ") + kStoreSettingsPath + "; store addresses are empty");
    return settings;
  }
  const auto parsed = engine::json::Parse(*text);
  // A failed parse becomes a null JSON value, which is not an object, so broken syntax and a wrong
  // top-level type end in the same branch.
  const nlohmann::json json = parsed ? *parsed : nlohmann::json();
  if (!json.is_object()) {
    engine::Log::Error("GameConsts",
                       std::string(kStoreSettingsPath) + " is not a JSON object; store addresses are empty");
    return settings;
  }
  settings.appStoreId = ReadField(json, "appStoreId");
  settings.publisherWebPage = ReadField(json, "publisherWebPage");
  return settings;
}

GameConsts::Values GameConsts::Compute(const engine::AppInfo& app, const StoreSettings& settings) {
  Values v;
  v.bundleId = app.packageIdentifier;
  std::string page;
  switch (app.platform) {
    case engine::RuntimePlatform::Android:
      page = "market://details?id=" + v.bundleId;
      break;
    case engine::RuntimePlatform::IPhonePlayer:
      if (!settings.appStoreId.empty()) {
        page = "https://apps.apple.com/app/id" + settings.appStoreId;
        break;
      }
      // Without an id there is no store page; the publisher's page is the nearest useful one.
      engine::Log::Warning("GameConsts", "no App Store id; the store address is the publisher's page");
      page = settings.publisherWebPage;
      break;
    default:
      // Other platforms take the publisher's page as it is, so it stays empty when the settings
      // gave none.
      page = settings.publisherWebPage;
      break;
  }
  v.gameInfoUrl = page;
  v.gameReviewUrl = page;
  return v;
}

const GameConsts::Values& GameConsts::Get() {
  static std::mutex mutex;
  static std::optional<Values> cached;
  // Held through the file read as well, so callers arriving together at first use wait for one
  // load instead of each doing their own.
  std::lock_guard lock(mutex);
  if (!cached) {
    engine::Engine* engine = engine::Engine::Current();
    const engine::AppInfo* app = engine ? engine->Services().app : nullptr;
    if (!app) {
      // Not cached: a host that plugs its platform in later still gets its own values.
      engine::Log::Error("GameConsts", "no platform information yet; using the defaults");
      static Values fallback;
      fallback = Compute(engine::AppInfo{}, StoreSettings{});
      return fallback;
    }
    // Assigned only once, so references handed out stay valid after the lock is released.
    // Unreadable settings are kept too, as empty addresses: only missing platform data leads to
    // another try.
    cached = Compute(*app, StoreSettings::Load(engine->Services().content));
  }
  return *cached;
}

const std::string& GameConsts::BUNDLE_ID() { return Get().bundleId; }
const std::string& GameConsts::GAME_INFO_URL() { return Get().gameInfoUrl; }
const std::string& GameConsts::GAME_REVIEW_URL() { return Get().gameReviewUrl; }
