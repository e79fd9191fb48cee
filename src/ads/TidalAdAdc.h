#pragma once
// The small HTTP client of the advertising code: the remote advert configuration, JSON lists and
// pictures from the publisher's advert endpoint. Completions arrive on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Object.h"

namespace engine {
class SceneObject;
class Texture;
}  // namespace engine

namespace com::lumora::stagehand::webview {

struct WebAdInfo;

// One recommended game: the address its button opens and the address of its picture.
struct AdItem {
  std::string Link;
  std::string Image;
};

class TidalAdAdc {
 public:
  TidalAdAdc() = delete;

  using FailCallback = std::function<void(const std::string&)>;
  using InfoCallback = std::function<void(const WebAdInfo&)>;
  using TextCallback = std::function<void(const std::string&)>;
  // The parent handle reads as absent when that object was destroyed while the picture loaded.
  using TextureCallback =
      std::function<void(engine::Handle<engine::SceneObject> parent, std::shared_ptr<engine::Texture>)>;

  // Where the endpoint's base address lives in the content folder ({"adEndpoint": "https://..."}).
  static constexpr std::string_view kEndpointSettingsPath = "settings/endpoints.json";

  // Each request belongs to its owner: no callback runs once the owner has ended.
  // The remote advert configuration for this package and channel.
  static void FetchTidalAdcInfo(const engine::OwnerScope& owner, std::string_view packageName,
                                std::string_view channelName, InfoCallback onSuccess, FailCallback onFail);
  // A JSON object's text; other outcomes follow the endpoint's outcome rules.
  static void HTTPReqJson(const engine::OwnerScope& owner, std::string_view address, TextCallback onSuccess,
                          FailCallback onFail);
  // A PNG or JPEG picture decoded into a new texture.
  static void HTTPFetchTexture(const engine::OwnerScope& owner, engine::SceneObject* parent, std::string_view address,
                               TextureCallback onSuccess, FailCallback onFail);

  // The endpoint's base address without a trailing "/", or the empty text (logged) when the
  // setting is missing.
  static std::string AdEndpointBase();
  // False for the empty text and for an address whose host lies under ".invalid" (the
  // placeholder settings use it; such a name never resolves): nothing is asked of the network,
  // not even a name lookup, for an endpoint nobody configured.
  static bool IsConfigured(std::string_view address);
  // The publisher's web site base address, or the empty text (logged) when missing.
  static std::string WebSiteBase();
};

}  // namespace com::lumora::stagehand::webview
