/*
 * Builds the advert configuration from two sources: a JSON asset that selects a network for each
 * advert kind, and an id list that maps keys to advert unit ids. Selections are read member by
 * member, so one unusable member costs only its own default. The id list is taken as a whole or
 * not at all, and lookups then scan it in document order. Loading the ids is a separate step after
 * the asset, and GetAdConfigureID finds nothing until it has succeeded.
 */
#include "ads/ScriptableSHADConfig.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Text.h"

namespace com::lumora::stagehand {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Removes at most one UTF-8 byte order mark from each end, since a JSON parser may reject the mark
// as an unexpected character. The result is a view into the caller's text and lives no longer than
// that.
std::string_view StripBom(std::string_view text) {
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  if (text.ends_with(kBom)) text.remove_suffix(kBom.size());
  return text;
}

// A selection written as a name or a number; anything else is reported and leaves the default.
template <class T>
void ReadSelection(const nlohmann::json& asset, const char* member, T& out) {
  auto it = asset.find(member);
  if (it == asset.end()) return;
  if (it->is_number_integer()) {
    const auto value = it->get<int64_t>();
    // Checked before narrowing, because 3000000000 would not fit an int32_t; such a number drops
    // through to the error below and the default stays.
    if (value >= INT32_MIN && value <= INT32_MAX) {
      out = static_cast<T>(static_cast<int32_t>(value));
      return;
    }
  } else if (it->is_string()) {
    if (auto platform = ParseAndroidAdPlatform(it->get<std::string>())) {
      // The cast goes through int32_t so that the same template fills both the enum fields and the
      // plain integer ones.
      out = static_cast<T>(static_cast<int32_t>(*platform));
      return;
    }
  }
  engine::Log::Error("ScriptableSHADConfig", std::string(member) + " is not a network: " + it->dump() +
                     "; the default stays");
}

}  // namespace

std::optional<E_AndroidAdPlatform> ParseAndroidAdPlatform(std::string_view name) {
  if (engine::EqualsIgnoringCase(name, "NONE")) return E_AndroidAdPlatform::NONE;
  if (engine::EqualsIgnoringCase(name, "SHADSDK")) return E_AndroidAdPlatform::SHADSDK;
  if (engine::EqualsIgnoringCase(name, "GOOGLE_ADMOB")) return E_AndroidAdPlatform::GOOGLE_ADMOB;
  return std::nullopt;
}

std::optional<ScriptableSHADConfig> ScriptableSHADConfig::LoadAsset(engine::Resources& resources) {
  auto asset = resources.LoadConfig(kAssetName);
  // A missing asset gives nothing without a log line from here, while one of the wrong shape is
  // logged.
  if (!asset) return std::nullopt;
  if (!asset->is_object()) {
    engine::Log::Error("ScriptableSHADConfig", std::string(kAssetName) + " is not a JSON object");
    return std::nullopt;
  }
  return FromJson(*asset);
}

ScriptableSHADConfig ScriptableSHADConfig::FromJson(const nlohmann::json& asset) {
  ScriptableSHADConfig config;
  // Anything but an object yields a configuration made entirely of defaults.
  if (!asset.is_object()) return config;
  ReadSelection(asset, "AndroidBannerPlatform", config.AndroidBannerPlatform);
  ReadSelection(asset, "IOSBannerPlatform", config.IOSBannerPlatform);
  ReadSelection(asset, "AndroidInstPlatform", config.AndroidInstPlatform);
  ReadSelection(asset, "IOSInstPlatform", config.IOSInstPlatform);
  ReadSelection(asset, "AndroidVideoPlatform", config.AndroidVideoPlatform);
  ReadSelection(asset, "IOSVideoAdPlatform", config.IOSVideoAdPlatform);
  return config;
}

void ScriptableSHADConfig::LoadConfigureJson() {
  engine::Engine* engine = engine::Engine::Current();
  engine::Resources* resources = engine ? engine::Resources::Of(*engine) : nullptr;
  if (!resources) return;
  LoadConfigureJson(*resources);
}

void ScriptableSHADConfig::LoadConfigureJson(engine::Resources& resources) {
  auto text = resources.LoadText(kIdListPath);
  if (!text) return;
  ParseConfigureJson(*text);
}

void ScriptableSHADConfig::ParseConfigureJson(std::string_view text) {
  try {
    // Document order matters: the first key matching ignoring case wins.
    const auto parsed = engine::json::ParseOrdered(StripBom(text));
    if (!parsed) throw std::runtime_error("the id list is not readable JSON");
    const nlohmann::ordered_json& json = *parsed;
    if (!json.is_object()) throw std::runtime_error("the id list is not a JSON object");
    std::vector<std::pair<std::string, std::string>> ids;
    // A value that is not a text makes get throw, so a single number in the list rejects the whole
    // list. The pairs are collected in a local vector and moved in only after the loop, which
    // keeps the earlier ids intact on failure.
    for (auto it = json.begin(); it != json.end(); ++it) ids.emplace_back(it.key(), it.value().get<std::string>());
    AdConfigureIDs = std::move(ids);
  } catch (const std::exception& e) {
    engine::Log::Error("ScriptableSHADConfig", e.what());
  }
}

std::optional<std::string> ScriptableSHADConfig::GetAdConfigureID(std::string_view key) const {
  // With the keys "Banner" and "BANNER" in that order, a search for "banner" returns the value of
  // "Banner".
  for (const auto& [k, v] : AdConfigureIDs)
    if (engine::EqualsIgnoringCase(k, key)) return v;
  return std::nullopt;
}

}  // namespace com::lumora::stagehand
