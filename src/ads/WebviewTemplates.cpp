#include "ads/WebviewTemplates.h"

#include <algorithm>
#include <memory>
#include <string>

#include "ads/GViewButton.h"
#include "ads/SimpleWebview.h"
#include "engine/Animator.h"
#include "engine/Resources.h"
#include "engine/UI.h"

namespace {

using com::lumora::stagehand::webview::GViewButton;
using com::lumora::stagehand::webview::SimpleWebview;
using engine::TemplateBuilder;

constexpr double kFadeInSeconds = 0.3;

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

// What the panel's animation clip does to the canvas: the transparency follows the state.
class WebviewCanvasFade : public engine::Component {
  SN_COMPONENT(WebviewCanvasFade)
 public:
  void OnLateUpdate() override {
    auto* animator = Owner().GetComponent<engine::Animator>();
    auto* group = Owner().GetComponent<engine::CanvasGroup>();
    if (!animator || !group) return;
    const std::string& state = animator->CurrentStateName();
    if (state == "FadeIn")
      group->SetAlpha(static_cast<float>(std::min(1.0, animator->GetCurrentNormalizedTime())));
    else if (state == "Shown")
      group->SetAlpha(1.0f);
  }
};

void BuildButton(TemplateBuilder& b, engine::SceneObject& root) {
  auto* button = b.Add<GViewButton>(root);
  auto* picture = b.Add<engine::RawImage>(root);
  // Shown once its picture has arrived.
  picture->SetEnabled(false);
  b.Wire(*button, "webTexture", picture);
}

// Both orientations share the tree; only a drawn front end lays them out differently.
void BuildPanel(TemplateBuilder& b) {
  auto* panel = b.Add<SimpleWebview>(b.Root());
  b.Add<engine::CanvasGroup>("Canvas");
  b.Add<engine::Animator>("Canvas", PanelController());
  b.Add<WebviewCanvasFade>("Canvas");
  b.Add<engine::Text>("Canvas/Title");
  b.Add<engine::Text>("Canvas/Content");
  b.Add<engine::Text>("Canvas/CountDown");
  b.Add<engine::Button>("Canvas/CloseButton");
  b.Add<engine::Text>("Canvas/CloseButton/Text");
  b.Child("Canvas/Items");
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
