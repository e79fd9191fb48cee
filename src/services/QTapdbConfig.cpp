/*
 * Turns the text of the analytics configuration into a QConfigFile and keeps the latest result in
 * Config. Load first looks for braces, then hands the text to JsonDeserialize, which reaches
 * from_json below. What from_json throws is caught and logged there, so Load sees only a missing
 * value and falls back to the empty configuration.
 */
#include "services/QTapdbConfig.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "engine/Log.h"
#include "services/FrameworkUtils.h"

namespace com::lumora::stagehand {

namespace {
void ReadId(const nlohmann::json& json, const char* key, std::optional<std::string>& out) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return;
  if (!it->is_string()) throw std::invalid_argument(std::string(key) + " is not a text");
  out = it->get<std::string>();
}

void WriteId(nlohmann::json& json, const char* key, const std::optional<std::string>& value) {
  // An absent value is written as an explicit null, which ReadId and from_json read back as
  // absent.
  json[key] = value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}
}  // namespace

void to_json(nlohmann::json& json, const QConfigFile& config) {
  json = nlohmann::json::object();
  WriteId(json, "TapDB_Tracker_AppID", config.TapDB_Tracker_AppID);
  WriteId(json, "TapDB_Tracker_ChannelID", config.TapDB_Tracker_ChannelID);
  WriteId(json, "GameVersion_ID", config.GameVersion_ID);
}

void from_json(const nlohmann::json& json, QConfigFile& config) {
  if (!json.is_object()) throw std::invalid_argument("the configuration is not a JSON object");
  // Clears the target first, since ReadId leaves its output alone for a missing key and an old
  // value would survive.
  config = {};
  ReadId(json, "TapDB_Tracker_AppID", config.TapDB_Tracker_AppID);
  ReadId(json, "TapDB_Tracker_ChannelID", config.TapDB_Tracker_ChannelID);
  // Another type is skipped here, where ReadId would throw: a number 5 for this key leaves it
  // absent, but for either id above it rejects the whole file.
  if (auto it = json.find("GameVersion_ID"); it != json.end() && it->is_string())
    config.GameVersion_ID = it->get<std::string>();
}

QConfigFile QTapdbConfig::Load(std::string_view text) {
  if (text.find('{') == std::string_view::npos || text.find('}') == std::string_view::npos) {
    engine::Log::Warning("Load QConfigFile... failed");
    Config = {};
    return Config;
  }
  engine::Log::Info("Load QConfigFile... ok");
  if (auto parsed = FrameworkUtils::JsonDeserialize<QConfigFile>(text)) {
    Config = std::move(*parsed);
  } else {
    engine::Log::Warning("QTapdbConfig", "TapdbConf.json is not a valid configuration; the analytics ids stay absent");
    Config = {};
  }
  return Config;
}

}  // namespace com::lumora::stagehand
