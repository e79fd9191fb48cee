// The advert configurations: the endpoint's answer as it arrives over HTTP (trimmed, read and its
// show rate applied, as the advert facade does at start), the local panel switch, the network
// selection asset and the advert id list.
#include <nlohmann/json.hpp>

#include "ads/GameAdManager.h"
#include "ads/ScriptableSHADConfig.h"
#include "ads/TidalAdAdc.h"
#include "ads/TidalGameAdConf.h"
#include "ads/WebAdInfo.h"
#include "engine/ContentPaths.h"
#include "engine/Engine.h"
#include "engine/FakeHttpClient.h"
#include "engine/OwnerScope.h"
#include "fuzz/FuzzSupport.h"

namespace {

struct Endpoint {
  engine::ContentRoot content{fuzz::ContentFolder()};
  engine::Engine engine;
  engine::FakeHttpClient http{engine};
  engine::OwnerScope requests;  // the facade's part: owns the fetch
  Endpoint() {
    engine.Services().content = &content;
    engine.Services().http = &http;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  static Endpoint* endpoint = new Endpoint;  // lives as long as the process
  const std::string_view text = fuzz::AsText(data, size);
  using namespace com::lumora::stagehand;
  endpoint->http.RespondWith([body = std::string(text)](const engine::HttpRequest&) {
    return engine::FakeHttpClient::Ok(body);
  });
  webview::TidalAdAdc::FetchTidalAdcInfo(
      endpoint->requests, "com.lumora.starnotes", "tidal_android",
      [](const webview::WebAdInfo& info) { GameAdManager::ApplyShowRate(info.cfg_show_rate, "bundle", "channel"); },
      [](const std::string&) {});
  endpoint->engine.Step(1.0 / 60.0);
  endpoint->engine.Step(1.0 / 60.0);

  (void)GameAdManager::ParseShowRate(text);
  (void)webview::TidalGameAdConf::Parse(text);
  ScriptableSHADConfig config;
  config.ParseConfigureJson(text);
  (void)config.GetAdConfigureID("video");
  auto asset = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!asset.is_discarded()) (void)ScriptableSHADConfig::FromJson(asset);
  return 0;
}
