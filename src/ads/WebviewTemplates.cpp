#include "ads/WebviewTemplates.h"

#include <memory>
#include <string>

#include "ads/GViewButton.h"
#include "ads/SimpleWebview.h"
#include "engine/Animator.h"
#include "engine/Layout.h"
#include "engine/Resources.h"
#include "engine/UI.h"

namespace {

using com::lumora::stagehand::webview::GViewButton;
using com::lumora::stagehand::webview::SimpleWebview;
using engine::TemplateBuilder;

constexpr double kFadeInSeconds = 0.3;
// An advert tile before its picture has told its proportions.
constexpr float kTileHeight = 280.0f;

// "createDialog" brings the panel in: hidden until it is set, then a short fade.
std::shared_ptr<const engine::AnimatorController> PanelController() {
  static const auto controller = [] {
    auto c = std::make_shared<engine::AnimatorController>("WebviewPanel");
    c->AddState("Hidden", 1.0, engine::StateLoop::Loop)
        .AddState("FadeIn", kFadeInSeconds)
        .AddState("Shown", 1.0, engine::StateLoop::Loop)
        .AddBool("createDialog")
        .AddTransition({.from = "Hidden",
                        .to = "FadeIn",
                        .condition = engine::AnimatorCondition{"createDialog", engine::ConditionMode::IsTrue}})
        .AddTransition({.from = "FadeIn", .to = "Shown", .afterEnd = true});
    return std::shared_ptr<const engine::AnimatorController>(c);
  }();
  return controller;
}

void BuildButton(TemplateBuilder& b, engine::SceneObject& root) {
  engine::Row(root, 0.0f, kTileHeight);
  auto* button = b.Add<GViewButton>(root);
  auto* picture = b.Add<engine::RawImage>(root);
  // Shown once its picture has arrived.
  picture->SetEnabled(false);
  b.Wire(*button, "webTexture", picture);
}

// Both orientations share the tree and, the game being portrait, the layout: over a dark screen
// the title and text at the top, the column of advert tiles, the close button and its count-down
// at the bottom.
void BuildPanel(TemplateBuilder& b) {
  engine::Stretch(b.Root());
  auto* panel = b.Add<SimpleWebview>(b.Root());
  b.Add<engine::CanvasGroup>("Canvas");
  engine::Stretch(b.Child("Canvas"));
  b.Add<engine::Animator>("Canvas", PanelController());
  // What the panel's animation clip does to the canvas: the transparency follows the state.
  b.Add<engine::AnimatorFade>("Canvas")->Fade("FadeIn", 0.0f, 1.0f).Fade("Shown", 1.0f, 1.0f);
  b.Add<engine::Image>("Canvas/Background")->SetColor({0.05f, 0.05f, 0.1f, 0.9f});
  engine::Stretch(b.Child("Canvas/Background"));
  b.Add<engine::Text>("Canvas/Title");
  engine::Row(b.Child("Canvas/Title"), 120.0f, 64.0f, 40.0f);
  b.Add<engine::Text>("Canvas/Content");
  engine::Row(b.Child("Canvas/Content"), 192.0f, 88.0f, 40.0f);
  b.Add<engine::Text>("Canvas/CountDown");
  engine::Box(b.Child("Canvas/CountDown"), engine::Align::Bottom, {280, 40}, {0, -172});
  b.Add<engine::Button>("Canvas/CloseButton");
  // Above the advert banner, which stays over the page.
  engine::Box(b.Child("Canvas/CloseButton"), engine::Align::Bottom, {280, 96}, {0, engine::kAboveBanner});
  b.Add<engine::Text>("Canvas/CloseButton/Text");
  engine::Stretch(b.Child("Canvas/CloseButton/Text"));
  engine::Box(b.Child("Canvas/Items"), engine::Align::Top, {560, 600}, {0, 300});
  b.Add<engine::ColumnLayout>("Canvas/Items")->SetSpacing(16.0f);
  // The sample sits outside the item list, which is emptied before every load.
  engine::SceneObject& sample = b.Child("Canvas/ItemSample");
  BuildButton(b, sample);
  sample.SetActive(false);

  b.Wire(*panel, "TitleText", "Canvas/Title");
  b.Wire(*panel, "CloseButtonText", "Canvas/CloseButton/Text");
  b.Wire(*panel, "ContentText", "Canvas/Content");
  b.Wire(*panel, "CountDownText", "Canvas/CountDown");
  b.Wire(*panel, "CloseButton", "Canvas/CloseButton");
  b.Wire(*panel, "WebviewCanvas", "Canvas");
  b.Wire(*panel, "ItemSample", "Canvas/ItemSample");
  b.Wire(*panel, "ItemContents", "Canvas/Items");
}

}  // namespace

void RegisterWebviewTemplates(engine::Resources& resources) {
  const std::string panel(SimpleWebview::kTemplatePath);
  resources.RegisterTemplate(panel + "_landscape", BuildPanel);
  resources.RegisterTemplate(panel + "_portrait", BuildPanel);
  resources.RegisterTemplate(std::string(GViewButton::kTemplatePath),
                             [](TemplateBuilder& b) { BuildButton(b, b.Root()); });
}
