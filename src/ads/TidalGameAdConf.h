#pragma once
// The local switch for the recommended-games panel, shipped among the application's assets.
#include <string_view>

namespace com::lumora::stagehand::webview {

struct TidalGameAdConf {
  static constexpr std::string_view kAssetFileName = "tidal_game_ad.json";

  bool IsShowable = true;

  // {"IsShowable": false} turns the panel off. Empty text, a broken file or a member of the wrong
  // type keep the default (the broken cases with a warning), so a bad file never hides the panel.
  static TidalGameAdConf Parse(std::string_view text);
};

}  // namespace com::lumora::stagehand::webview
