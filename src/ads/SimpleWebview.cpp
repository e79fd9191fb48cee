/*
 * Shows a panel of recommended games fetched from the advert endpoint and closes it after a
 * countdown. ShowWebviewInformation checks the local configuration, instantiates the template for
 * the screen's orientation and hands the address to the panel. The panel requests the list, clones
 * one button per item and starts the countdown; an unreachable network, a failed request, an
 * unreadable answer or an empty list closes it instead. These endings meet in
 * OnCloseButton_Clicked, which runs the caller's close action and destroys the panel. A generation
 * number separates the answers of the current request from those of earlier ones.
 */
#include "ads/SimpleWebview.h"

#include <fmt/format.h>

#include <exception>
#include <stdexcept>
#include <utility>

#include "ads/TidalAdAdc.h"
#include "ads/TidalAdMsgParser.h"
#include "ads/TidalGameAdConf.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/JavaBridge.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "services/SHCoreUtils.h"
#include "engine/UrlOpener.h"

namespace com::lumora::stagehand::webview {

namespace {

// The countdown shows 5, 4, 3, 2, 1 and 0 for a second each, so with the 0.2 second delay the
// panel closes itself about 6.2 seconds after the list appears.
constexpr int kCountDownFrom = 5;
constexpr double kShowDelaySeconds = 0.2;

// Null both without a current engine and when the engine has no application info, so callers must
// check.
const engine::AppInfo* App() {
  engine::Engine* engine = engine::Engine::Current();
  return engine ? engine->Services().app : nullptr;
}

struct Captions {
  const char* title;
  const char* close;
};

Captions CaptionsFor(engine::SystemLanguage language) {
  switch (language) {
    case engine::SystemLanguage::ChineseSimplified:
    case engine::SystemLanguage::Chinese:
      return {"游戏推荐", "关闭"};
    case engine::SystemLanguage::ChineseTraditional:
      return {"遊戲推荐", "關閉"};
    case engine::SystemLanguage::Japanese:
      return {"おすすめ人気ゲーム", "閉じる"};
    default:
      return {"Recommended\nGames", "Close"};
  }
}

}  // namespace

void SimpleWebview::DescribeFields(engine::FieldRegistrar<SimpleWebview>& r) {
  r.Field("TitleText", &SimpleWebview::TitleText)
      .Field("CloseButtonText", &SimpleWebview::CloseButtonText)
      .Field("ContentText", &SimpleWebview::ContentText)
      .Field("CountDownText", &SimpleWebview::CountDownText)
      .Field("CloseButton", &SimpleWebview::CloseButton)
      .Field("WebviewCanvas", &SimpleWebview::WebviewCanvas)
      .Field("ItemSample", &SimpleWebview::ItemSample)
      .Field("ItemContents", &SimpleWebview::ItemContents);
}

// The caller may be waiting for onClose to go on, so each early return runs it first, if it is
// set. Once the panel exists the action belongs to the panel, which runs it when it closes.
void SimpleWebview::ShowWebviewInformation(std::string_view packageName, std::string_view channelName,
                                           engine::RuntimePlatform platform, std::function<void()> onClose) {
  const char* platformText = platform == engine::RuntimePlatform::IPhonePlayer ? "ios" : "android";
  // The placeholders are filled by position: platform, package, version, channel. On a platform
  // other than the iPhone the query therefore starts with p=android.
  const std::string address =
      TidalAdAdc::AdEndpointBase() +
      fmt::format("/ads/?p={0}&b={1}&f=json&v={2}&c={3}", platformText, packageName, CurrentVersionCode, channelName);

  const TidalGameAdConf conf = TidalGameAdConf::Parse(SHCoreUtils::ReadTextFileFromAssets(TidalGameAdConf::kAssetFileName));
  if (!conf.IsShowable) {
    if (onClose) onClose();
    return;
  }
  // The advert facade says once that adverts are offline; the panel just does not open.
  if (!TidalAdAdc::IsConfigured(address)) {
    engine::Log::Info("SimpleWebview", "no advert endpoint is configured; no recommended games");
    if (onClose) onClose();
    return;
  }

  engine::Engine* engine = engine::Engine::Current();
  engine::Resources* resources = engine ? engine::Resources::Of(*engine) : nullptr;
  if (!resources) {
    engine::Log::Error("SimpleWebview", "no resources to build the panel from");
    if (onClose) onClose();
    return;
  }
  engine::SceneObject& holder = engine->CreateObject(std::string(kHolderName));
  holder.SetLocalPosition({0, 0, 0});
  engine->KeepAcrossScenes(holder);

  const bool landscape = engine::Screen::Of(*engine).IsLandscape();
  // The template exists once per orientation; a landscape screen takes the path ending in
  // _landscape.
  const std::string path = std::string(kTemplatePath) + (landscape ? "_landscape" : "_portrait");
  engine::SceneObject* copy = resources->Instantiate(resources->Load(path), &holder);
  // Inactive objects are searched too, so a template saved with its panel switched off is still
  // found.
  SimpleWebview* panel = copy ? copy->GetComponentInChildren<SimpleWebview>(engine::Inactive::Include) : nullptr;
  if (!panel) {
    engine::Log::Error("SimpleWebview", "the template " + path + " gives no panel");
    if (copy) copy->Destroy();
    if (onClose) onClose();
    return;
  }
  // Must be set before ShowWebview, which can close the panel within the call when the network is
  // not reachable.
  panel->onCloseEvent = std::move(onClose);
  panel->ShowWebview(address, landscape);
}

void SimpleWebview::OnCreate() {
  if (CloseButton) Own(CloseButton->OnClickAsObservable().Subscribe([this](const engine::Unit&) { OnCloseButton_Clicked(); }));
  if (engine::CanvasGroup* group = CanvasGroupOf()) group->SetAlpha(0.0f);
  OnLocalize();
}

void SimpleWebview::OnLocalize() {
  const engine::AppInfo* app = GetEngine().Services().app;
  // Without application info the language counts as Unknown, which selects the English captions.
  const Captions captions = CaptionsFor(app ? app->systemLanguage : engine::SystemLanguage::Unknown);
  if (TitleText) TitleText->SetText(captions.title);
  if (CloseButtonText) CloseButtonText->SetText(captions.close);
}

engine::CanvasGroup* SimpleWebview::CanvasGroupOf() const {
  return WebviewCanvas ? WebviewCanvas->GetComponent<engine::CanvasGroup>() : nullptr;
}

void SimpleWebview::ShowWebview(std::string_view address, bool landscape) {
  landscape_ = landscape;
  // Makes any request still under way stale. If it was sent at generation 3 and this raises the
  // number to 4, its late answer is ignored.
  ++loadGeneration_;
  // Ends a countdown left from an earlier showing, which would otherwise close the panel in the
  // middle of the new one.
  StopAllRoutines();
  viewButtons.clear();
  if (ItemContents)
    for (engine::SceneObject* child : ItemContents->Children()) child->Destroy();

  const std::string url(address);
  const engine::AppInfo* app = GetEngine().Services().app;
  // Only a definite NotReachable stops here; with no application info the request is tried anyway.
  if (app && app->reachability == engine::NetworkReachability::NotReachable) {
    engine::Log::Error("Application NetworkReachability.NotReachable " + url + " skip loading");
    // OnCloseButton_Clicked ignores calls while this is false, and the close action would then not
    // run.
    isClickable = true;
    OnCloseButton_Clicked();
    return;
  }
  TryReachUrl(url);
}

void SimpleWebview::TryReachUrl(std::string address) {
  // Copied into both callbacks, so each compares the number of its own request with the panel's
  // current one.
  const uint64_t generation = loadGeneration_;
  TidalAdAdc::HTTPReqJson(
      Scope(), address,
      [this, generation, address](const std::string& text) {
        if (loadGeneration_ == generation) tryParseData(text, address);
      },
      [this, generation, address](const std::string&) {
        if (loadGeneration_ == generation) SkipLoading(address);
      });
}

void SimpleWebview::SkipLoading(const std::string& address) {
  engine::Log::Error("Url is not reachable " + address + " skip loading");
  isClickable = true;
  OnCloseButton_Clicked();
}

void SimpleWebview::tryParseData(const std::string& text, const std::string& address) {
  try {
    const WebAdInfo info = TidalAdMsgParser::ParseJson(text);
    // An empty list is treated like a failed request, so the player does not face an empty panel.
    if (info.Items.empty()) {
      SkipLoading(address);
      return;
    }
    GViewButton* sample = ItemSample.Get();
    engine::SceneObject* contents = ItemContents.Get();
    if (!sample || !contents) throw std::runtime_error("the panel has no item sample or no place for the items");
    engine::Resources* resources = engine::Resources::Of(GetEngine());
    if (!resources) throw std::runtime_error("no resources to clone the item sample from");
    // Loaded once before the loop; every item is then cloned from the same template.
    const engine::TemplatePtr itemTemplate = resources->Load(sample->TemplatePath());
    for (const AdItem& item : info.Items) {
      engine::SceneObject* clone = resources->Instantiate(itemTemplate, contents);
      GViewButton* button = clone ? clone->GetComponent<GViewButton>() : nullptr;
      if (!button) {
        if (clone) clone->Destroy();
        // One unusable clone gives up the whole list: the catch below logs the reason and closes
        // the panel.
        throw std::runtime_error("the item sample " + sample->TemplatePath() + " gives no button");
      }
      clone->SetName("[WebBtn]" + item.Link);
      clone->SetActive(false);
      button->HttpFetch(item);
      // Remembered so that CountDown can make the buttons clickable together.
      viewButtons.emplace_back(button);
    }
    // Still inside the try block, so a failure while showing the list also ends in SkipLoading.
    ShowList(address);
  } catch (const std::exception& e) {
    engine::Log::Error("SimpleWebview", e.what());
    SkipLoading(address);
  }
}

void SimpleWebview::ShowList(const std::string& address) {
  // Blocks the close button until CountDown has waited out the short delay, so a tap made as the
  // panel appears has no effect.
  isClickable = false;
  Url = address;
  if (engine::CanvasGroup* group = CanvasGroupOf()) group->SetAlpha(0.0f);
  if (WebviewCanvas)
    if (auto* animator = WebviewCanvas->GetComponent<engine::Animator>()) animator->SetBool("createDialog", true);
  if (ContentText) ContentText->SetText("");
  StartRoutine(CountDown());
}

engine::Routine SimpleWebview::CountDown() {
  // The routine ends with the panel, so `this` outlives every resumption.
  co_await engine::WaitSeconds{kShowDelaySeconds};
  isClickable = true;
  for (auto& button : viewButtons)
    if (button) button->SetClickable(true);
  // The loop includes zero, which makes six waits for a start value of five.
  for (int left = kCountDownFrom; left >= 0; --left) {
    if (CountDownText) CountDownText->SetText(std::to_string(left));
    co_await engine::WaitSeconds{1.0};
  }
  if (CountDownText) CountDownText->SetText("0");
  if (isClickable) OnCloseButton_Clicked();
}

void SimpleWebview::OnCloseButton_Clicked() {
  // The two flags do different work: isClickable holds clicks back until the panel is ready, and
  // isClicked lets the closing run only once, whether the button, the countdown or a failed load
  // asks first.
  if (!isClickable || isClicked) return;
  isClicked = true;
  // Taken out first, so that a close action that reaches the panel again cannot run twice.
  if (auto close = std::exchange(onCloseEvent, nullptr)) {
    // An exception from the caller's action is caught here so that the panel is still destroyed
    // below.
    try {
      close();
    } catch (const std::exception& e) {
      engine::Log::Error("SimpleWebview", std::string("the close action failed: ") + e.what());
    }
  }
  isClickable = false;
  GetEngine().Destroy(Owner());
}

void SimpleWebview::openHPLink(std::string_view link) {
  engine::Engine* engine = engine::Engine::Current();
  const engine::AppInfo* app = App();
  if (!engine) return;
  // Missing application info takes this branch as well, so the Java route is used only when the
  // platform is known to be Android.
  if (!app || app->platform != engine::RuntimePlatform::Android) {
    engine::IUrlOpener* opener = engine->Services().urlOpener;
    if (!opener || !opener->Open(link)) {
      engine::Log::Warning("SimpleWebview", " openHPLink: cannot open " + std::string(link));
    }
    return;
  }
  try {
    engine::IJavaBridge& bridge = engine::RequireJavaBridge(*engine);
    auto payment = bridge.FindClass(kPaymentClassName);
    // Turns a missing class into an exception, so that it ends in the same log lines as a failed
    // call. The Android route does not fall back to the URL opener.
    if (!payment) throw engine::JavaException("ClassNotFoundException: " + std::string(kPaymentClassName));
    payment->CallStatic("OpenHpLink", {std::string(link)});
  } catch (const std::exception& e) {
    engine::Log::Info("SimpleWebview", " openHPLink: call method error.");
    engine::Log::Error(e.what());
  }
}

}  // namespace com::lumora::stagehand::webview
