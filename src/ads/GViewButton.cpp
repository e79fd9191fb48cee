/*
 * Shows a downloaded picture as a tappable tile and opens its link. HttpFetch starts the download,
 * and its success callback activates the owner and passes picture and link to SetWebData, which
 * sizes the image and stores the link. OnPointerClick later reads that link, and opens it only if
 * the button is clickable and the scheme is on the list.
 */
#include "ads/GViewButton.h"

#include <fmt/format.h>

#include <array>
#include <cctype>

#include "ads/SimpleWebview.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace com::lumora::stagehand::webview {

namespace {

// Store pages and web pages, on both stores, and the messenger's own links.
constexpr std::array<std::string_view, 6> kOpenableSchemes = {"http://", "https://", "market://",
                                                              "itms-apps://", "itms://", "weixin://"};

// The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
// char can hold.
std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

void GViewButton::HttpFetch(const AdItem& item) {
  // Copied because item is only a reference, and the callback may run after it has gone.
  const std::string link = item.Link;
  TidalAdAdc::HTTPFetchTexture(
      Scope(), &Owner(), item.Image,
      [this, link](engine::Handle<engine::SceneObject>, std::shared_ptr<engine::Texture> picture) {
        // A picture that cannot be shown only costs its own button.
        try {
          Owner().SetActive(true);
          SetWebData(std::move(picture), link);
        } catch (...) {
        }
      },
      [](const std::string&) {});
}

void GViewButton::SetWebData(std::shared_ptr<engine::Texture> picture, std::string link) {
  if (engine::RawImage* image = webTexture.Get(); image && picture && picture->Width() > 0) {
    // Multiplies before dividing so the integer division loses less: a 400 by 300 picture gives
    // 300 * 800 / 400 = 600. The width test above rules out division by zero.
    const int height = picture->Height() * BaseWidth / picture->Width();
    image->SetSize({static_cast<float>(BaseWidth), static_cast<float>(height)});
    // On screen the tile fills its list's width at the picture's proportions.
    if (auto* layout = Owner().GetComponent<engine::RectTransform>()) {
      const float width = Owner().Parent() ? engine::WorldRect(*Owner().Parent()).width : engine::kDesignWidth;
      layout->SetSizeDelta({layout->SizeDelta().x, width * static_cast<float>(picture->Height()) /
                                                       static_cast<float>(picture->Width())});
    }
    image->SetTexture(std::move(picture));
    image->SetEnabled(true);
  }
  pUrl = std::move(link);
}

void GViewButton::OnPointerClick() {
  const double now = GetEngine().Time().time;
  // Ignored clicks do not move lastTime, so the interval runs from the last accepted one. After a
  // click at 1.0 s, one at 1.4 s is dropped and one at 1.6 s passes.
  if (lastTime && now - *lastTime < invertTime) return;
  lastTime = now;

  if (pUrl.empty() || !IsClickable) {
    engine::Log::Info(fmt::format("Open http Url OnPointerClick, args:pUrl->{0}, IsClickable->{1}", pUrl,
                                  IsClickable ? "True" : "False"));
    return;
  }
  const std::string lower = ToLowerAscii(pUrl);
  bool openable = false;
  // The scheme must stand at the very start. Only the comparison uses the lowercase copy; the link
  // is opened with its own letter case.
  for (std::string_view scheme : kOpenableSchemes) openable = openable || lower.starts_with(scheme);
  if (!openable) return;
  SimpleWebview::openHPLink(pUrl);
}

}  // namespace com::lumora::stagehand::webview
