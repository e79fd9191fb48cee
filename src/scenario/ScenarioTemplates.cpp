#include "scenario/ScenarioTemplates.h"

#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/ScreenTemplates.h"
#include "scenario/CustomCommandManager.h"
#include "scenario/LoadingPanel.h"
#include "story/SelectionDisplay.h"

namespace ADV {

namespace {

using engine::AnimatorController;
using engine::AnimatorTransition;
using engine::StateLoop;
using ControllerPtr = std::shared_ptr<const AnimatorController>;
namespace Align = engine::Align;
using engine::Box;
using engine::Stretch;

// A one-shot effect: its "Show" state plays once, and the command waits for its end.
ControllerPtr OneShot(std::string name, double seconds) {
  auto c = std::make_shared<AnimatorController>(std::move(name));
  c->AddState("Show", seconds, StateLoop::Once);
  return c;
}

// A background that runs until it is replaced or switched off.
ControllerPtr Looping(std::string name, double seconds) {
  auto c = std::make_shared<AnimatorController>(std::move(name));
  c->AddState("Loop", seconds, StateLoop::Loop);
  return c;
}

// Hidden until a trigger opens it; a closing state leads back to hidden.
ControllerPtr Panel(std::string name, std::string openTrigger, double openSeconds, std::string closeTrigger,
                    double closeSeconds) {
  auto c = std::make_shared<AnimatorController>(std::move(name));
  c->AddState("Hidden", 0.1, StateLoop::Once)
      .AddState(openTrigger, openSeconds, StateLoop::Once)
      .AddState(closeTrigger, closeSeconds, StateLoop::Once)
      .AddTrigger(openTrigger)
      .AddTrigger(closeTrigger);
  c->AddTransition(AnimatorTransition{.from = "", .to = openTrigger, .trigger = openTrigger});
  c->AddTransition(AnimatorTransition{.from = "", .to = closeTrigger, .trigger = closeTrigger});
  c->AddTransition(AnimatorTransition{.from = closeTrigger, .to = "Hidden", .afterEnd = true});
  return c;
}

// Plain fills until there is art: dark, so that the white texts read on them.
constexpr engine::Color kScreenColor{0.10f, 0.08f, 0.16f, 1.0f};
constexpr engine::Color kPanelColor{0.12f, 0.10f, 0.20f, 0.85f};

struct Effect {
  const char* path;
  const char* caption;
  double seconds;
  // A light wash over the story until the effect has art of its own.
  engine::Color wash;
};

// One-shot animations the scenario names in "ShowAnimation".
const Effect kOneShots[] = {
    {"Prefabs/AnimHeart", "心动", 1.0, {1.0f, 0.55f, 0.7f, 0.25f}},
    {"Prefabs/AnimFlash", "闪光", 0.5, {1.0f, 1.0f, 1.0f, 0.6f}},
    {"Prefabs/AnimNextDay", "翌日", 1.5, {0.0f, 0.0f, 0.0f, 0.85f}},
};

// Background animations the scenario names in "ShowAnimationBg".
const Effect kBackgrounds[] = {
    {"Prefabs/BgRain", "夏日骤雨", 2.0, {0.45f, 0.55f, 0.8f, 0.2f}},
    {"Prefabs/BgSakura", "飘落的花瓣", 3.0, {1.0f, 0.75f, 0.85f, 0.15f}},
    {"Prefabs/BgFireworks", "夏夜烟火", 2.5, {0.9f, 0.6f, 0.3f, 0.15f}},
};

// A one-shot's caption stands large in the middle while it plays; a background's is a small
// label in a corner under the story's buttons, out of the way of the heroine and the text.
enum class CaptionPlace { Middle, Corner };

void RegisterEffect(engine::Resources& resources, const Effect& effect, ControllerPtr controller, CaptionPlace place) {
  resources.RegisterTemplate(effect.path, [controller, caption = std::string(effect.caption), wash = effect.wash,
                                           place](engine::TemplateBuilder& b) {
    Stretch(b.Root());
    b.Add<engine::Animator>(b.Root(), controller);
    // Effects play over the story and never stand between the player and the buttons.
    auto* image = b.Add<engine::Image>("Image");
    image->SetColor(wash);
    image->SetRaycastTarget(false);
    Stretch(b.Child("Image"));
    auto* text = b.Add<engine::Text>("Caption", caption);
    if (place == CaptionPlace::Middle) {
      text->SetCentred(true);
      text->SetFontSize(56.0f);
      Box(b.Child("Caption"), Align::Center, {560, 120});
    } else {
      Box(b.Child("Caption"), Align::TopLeft, {140, 40}, {16, 190});
    }
  });
}

// A panel of Panel() above is seen only as far as its states have opened it.
void FadeWithPanel(engine::TemplateBuilder& b, const std::string& openState, const std::string& closeState) {
  b.Add<engine::CanvasGroup>(b.Root());
  b.Add<engine::AnimatorFade>(b.Root())
      ->Fade("Hidden", 0.0f, 0.0f)
      .Fade(openState, 0.0f, 1.0f)
      .Fade(closeState, 1.0f, 0.0f);
}

engine::SceneObject* InstantiateHidden(engine::Resources& resources, std::string_view path, engine::SceneObject& parent) {
  engine::SceneObject* copy = resources.Instantiate(resources.Load(path), &parent);
  if (copy) copy->SetActive(false);
  return copy;
}

}  // namespace

void RegisterScenarioTemplates(engine::Resources& resources) {
  RegisterScreenTemplates(resources);
  for (const Effect& e : kOneShots) RegisterEffect(resources, e, OneShot(e.path, e.seconds), CaptionPlace::Middle);
  for (const Effect& e : kBackgrounds) RegisterEffect(resources, e, Looping(e.path, e.seconds), CaptionPlace::Corner);

  auto selection = Panel("SelectionPanel", "Open", 0.5, "Close", 0.5);
  resources.RegisterTemplate(std::string(ScenarioTemplatePaths::SelectionPanel), [selection](engine::TemplateBuilder& b) {
    Stretch(b.Root());
    b.Add<engine::Animator>(b.Root(), selection);
    FadeWithPanel(b, "Open", "Close");
    // A banner above the choices; it stays active while hidden, so it must not catch taps.
    auto* frame = b.Add<engine::Image>("Frame");
    frame->SetColor(kPanelColor);
    frame->SetRaycastTarget(false);
    Box(b.Child("Frame"), Align::Top, {600, 96}, {0, 200});
    b.Add<engine::Text>("Frame/Caption", "请做出你的选择");
    Stretch(b.Child("Frame/Caption"), {16, 8, 16, 8});
    // The options of the open choice, one button each, in a column under the caption.
    engine::Box(b.Child("Frame/Options"), engine::Align::Top, {560.0f, 520.0f}, {0.0f, 100.0f});
    b.Wire(*b.Add<story::SelectionDisplay>(b.Root()), "_list", &b.Child("Frame/Options"));
  });

  auto result = Panel("ResultLoading", "Show", 1.0, "Hide", 0.5);
  resources.RegisterTemplate(std::string(ScenarioTemplatePaths::ResultLoading), [result](engine::TemplateBuilder& b) {
    Stretch(b.Root());
    b.Add<engine::Animator>(b.Root(), result);
    FadeWithPanel(b, "Show", "Hide");
    b.Add<engine::Image>("Background")->SetColor(kScreenColor);
    Stretch(b.Child("Background"));
    b.Add<engine::Text>("Message", "今天的故事就到这里啦，正在整理回忆……");
    Box(b.Child("Message"), Align::Center, {560, 160});
  });

  resources.RegisterTemplate(std::string(ScenarioTemplatePaths::LoadingPanel), [](engine::TemplateBuilder& b) {
    // The whole screen: a tip card in the middle (badge, title, picture, text), the download
    // caption and the progress bar at the bottom.
    Stretch(b.Root());
    auto* panel = b.Add<LoadingPanel>(b.Root());
    b.Add<engine::Image>("Background")->SetColor(kScreenColor);
    Stretch(b.Child("Background"));
    b.Add<engine::Text>("TipsFrame/Header", "小贴士");
    b.Add<engine::Text>("TipsFrame/Title");
    b.Add<engine::Text>("TipsFrame/Value");
    b.Add<engine::Image>("TipsFrame/Image");
    b.Add<engine::Text>("DownloadFrame/Caption", "资源下载中，请稍候……");
    b.Add<engine::Slider>("LoadingSlider");
    Box(b.Child("TipsFrame"), Align::Center, {560, 680}, {0, -60});
    Box(b.Child("TipsFrame/Header"), Align::Top, {200, 48}, {0, 16});
    engine::Row(b.Child("TipsFrame/Title"), 76.0f, 56.0f, 24.0f);
    Box(b.Child("TipsFrame/Image"), Align::Top, {480, 320}, {0, 148});
    engine::Row(b.Child("TipsFrame/Value"), 488.0f, 176.0f, 24.0f);
    Box(b.Child("DownloadFrame"), Align::Bottom, {560, 56}, {0, -140});
    Stretch(b.Child("DownloadFrame/Caption"));
    Box(b.Child("LoadingSlider"), Align::Bottom, {520, 32}, {0, -(engine::kBannerHeight + 40)});
    b.Wire(*panel, "_tipsFrame", "TipsFrame");
    b.Wire(*panel, "_textTipsTitle", "TipsFrame/Title");
    b.Wire(*panel, "_textTipsValue", "TipsFrame/Value");
    b.Wire(*panel, "_imageTips", "TipsFrame/Image");
    b.Wire(*panel, "_downloadFrame", "DownloadFrame");
    b.Wire(*panel, "_loadingSlider", "LoadingSlider");
  });
}

CustomCommandManager& BuildCommandLayer(engine::SceneObject& uiRoot, engine::Resources& resources) {
  engine::SceneObject* header = uiRoot.Find("Header");
  if (!header) {
    header = resources.Instantiate(resources.Load(ScreenTemplatePaths::Header), &uiRoot);
    // Scene data and scripts address the bar by its plain name.
    if (header) header->SetName("Header");
  }
  engine::SceneObject& backgrounds = uiRoot.CreateChild("AnimationBg");
  // The selection panel stays active: its animator's states show and hide it.
  engine::SceneObject* selection = resources.Instantiate(resources.Load(ScenarioTemplatePaths::SelectionPanel), &uiRoot);
  engine::SceneObject* loading = InstantiateHidden(resources, ScenarioTemplatePaths::LoadingPanel, uiRoot);
  engine::SceneObject* result = InstantiateHidden(resources, ScenarioTemplatePaths::ResultLoading, uiRoot);
  engine::SceneObject& animations = uiRoot.CreateChild("Animation");  // above the panels

  engine::CreationBatch batch(uiRoot.GetEngine());
  auto* manager = uiRoot.CreateChild("CustomCommandManager").AddComponent<CustomCommandManager>();
  engine::SetFieldTarget(*manager, "_header", header);
  engine::SetFieldTarget(*manager, "_selection", selection);
  engine::SetFieldTarget(*manager, "_loading", loading);
  engine::SetFieldTarget(*manager, "_resultLoading", result);
  engine::SetFieldTarget(*manager, "_animationParent", &animations);
  engine::SetFieldTarget(*manager, "_animationBgParent", &backgrounds);
  return *manager;
}

}  // namespace ADV
