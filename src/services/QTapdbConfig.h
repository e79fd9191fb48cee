#pragma once
// The analytics configuration, read from the asset "TapdbConf.json".
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace com::lumora::stagehand {

// Members are the file's keys; an absent key stays absent.
struct QConfigFile {
  std::optional<std::string> TapDB_Tracker_AppID;
  std::optional<std::string> TapDB_Tracker_ChannelID;
  std::optional<std::string> GameVersion_ID;

  friend bool operator==(const QConfigFile&, const QConfigFile&) = default;
};

// The file must be a JSON object; the two ids, when present, texts (null counts as absent).
// "GameVersion_ID" is kept only when it is a text.
void to_json(nlohmann::json& json, const QConfigFile& config);
void from_json(const nlohmann::json& json, QConfigFile& config);

class QTapdbConfig {
 public:
  // Text without both braces gives the empty configuration; so does text with braces that is not
  // a valid configuration, with a warning.
  QConfigFile Load(std::string_view text);

  QConfigFile Config;
};

}  // namespace com::lumora::stagehand
