#pragma once
// One recommended game on the panel: its picture, and a tap that opens its store or web page.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ads/TidalAdAdc.h"
#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/UI.h"

namespace com::lumora::stagehand::webview {

class GViewButton : public engine::Component, public engine::IPointerClickHandler {
  SN_COMPONENT(GViewButton)
 public:
  // Every picture is shown this wide, its height kept in proportion.
  static constexpr int BaseWidth = 800;
  // Minimum game time between two honoured clicks, so a double tap opens one store page.
  static constexpr double invertTime = 0.5;
  // The template a button is built from; the panel clones its sample through it.
  static constexpr std::string_view kTemplatePath = "SHWebview/WebviewButton";

  static void DescribeFields(engine::FieldRegistrar<GViewButton>& r) { r.Field("webTexture", &GViewButton::webTexture); }

  // Downloads the item's picture; once it arrives the button shows itself with it. A failed
  // download leaves it hidden.
  void HttpFetch(const AdItem& item);
  void SetWebData(std::shared_ptr<engine::Texture> picture, std::string link);

  void OnPointerClick() override;

  void SetClickable(bool clickable) { IsClickable = clickable; }
  bool Clickable() const { return IsClickable; }
  const std::string& Link() const { return pUrl; }
  engine::RawImage* Picture() const { return webTexture.Get(); }
  const std::string& TemplatePath() const { return templatePath_; }
  void SetTemplatePath(std::string path) { templatePath_ = std::move(path); }

 private:
  engine::Handle<engine::RawImage> webTexture;
  std::string pUrl;
  bool IsClickable = false;
  // None until a click has passed the interval check, so the very first click always counts.
  std::optional<double> lastTime;
  std::string templatePath_{kTemplatePath};
};

}  // namespace com::lumora::stagehand::webview
