// The advert configurations: the endpoint's answer (its show rate as the facade reads it), the
// local panel switch, the network selection asset and the advert id list.
#include <nlohmann/json.hpp>

#include "ads/GameAdManager.h"
#include "ads/ScriptableSHADConfig.h"
#include "ads/TidalGameAdConf.h"
#include "ads/WebAdInfo.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::string_view text = fuzz::AsText(data, size);
  using namespace com::lumora::stagehand;
  if (auto info = webview::WebAdInfo::FromJson(text)) (void)GameAdManager::ParseShowRate(info->cfg_show_rate);
  (void)GameAdManager::ParseShowRate(text);
  (void)webview::TidalGameAdConf::Parse(text);
  ScriptableSHADConfig config;
  config.ParseConfigureJson(text);
  (void)config.GetAdConfigureID("video");
  auto asset = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!asset.is_discarded()) (void)ScriptableSHADConfig::FromJson(asset);
  return 0;
}
