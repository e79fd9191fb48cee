#pragma once
// The advert configuration asset: the network chosen for each advert kind and the advert unit
// ids read from the id list.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ads/E_AndroidAdPlatform.h"

namespace engine {
class Resources;
}

namespace com::lumora::stagehand {

class ScriptableSHADConfig {
 public:
  static constexpr std::string_view kAssetName = "SHAdConfigData";
  static constexpr std::string_view kIdListPath = "AndroidConfig/SHADLocalData";

  E_AndroidAdPlatform AndroidBannerPlatform = E_AndroidAdPlatform::SHADSDK;
  int32_t IOSBannerPlatform = 0;  // kept for the asset's sake; this game never reads it
  E_AndroidAdPlatform AndroidInstPlatform = E_AndroidAdPlatform::SHADSDK;
  int32_t IOSInstPlatform = 0;
  E_AndroidAdPlatform AndroidVideoPlatform = E_AndroidAdPlatform::SHADSDK;
  int32_t IOSVideoAdPlatform = 0;
  // In the id list's order, so that the first key matching ignoring case wins.
  std::vector<std::pair<std::string, std::string>> AdConfigureIDs;

  // The asset "Resources/SHAdConfigData.json": an object whose members name the fields above;
  // a selection is a network name or its number. Nothing when the asset is missing or broken.
  static std::optional<ScriptableSHADConfig> LoadAsset(engine::Resources& resources);
  // The same from an already parsed asset; unusable members are logged and keep their defaults.
  static ScriptableSHADConfig FromJson(const nlohmann::json& asset);

  // Reads the id list (a JSON object of texts); a missing list keeps the ids, a broken one is
  // logged and keeps them too.
  void LoadConfigureJson();
  void LoadConfigureJson(engine::Resources& resources);
  // The same from the list's text.
  void ParseConfigureJson(std::string_view text);

  // The value of the first key equal to this one ignoring letter case, or nothing.
  std::optional<std::string> GetAdConfigureID(std::string_view key) const;
};

}  // namespace com::lumora::stagehand
