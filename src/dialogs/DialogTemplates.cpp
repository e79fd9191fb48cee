#include "dialogs/DialogTemplates.h"

#include <utility>
#include <memory>
#include <string>

#include "dialogs/CharaEventDialog.h"
#include "dialogs/Dialog.h"
#include "dialogs/EndPartDialog.h"
#include "dialogs/InputDialog.h"
#include "dialogs/LoginDialog.h"
#include "dialogs/ResetDialog.h"
#include "dialogs/ReviewDialog.h"
#include "engine/Animator.h"
#include "engine/Layout.h"
#include "engine/Resources.h"
#include "engine/UI.h"

namespace {

namespace Align = engine::Align;
using engine::Box;
using engine::TemplateBuilder;

// Every dialog is a box in the middle of a dimmed screen; its parts are placed from the box's
// centre.
constexpr engine::Vector2 kBoxSize{560, 640};
constexpr float kBoxTop = -kBoxSize.y / 2;
constexpr float kBoxBottom = kBoxSize.y / 2;

void Centred(TemplateBuilder& b, const std::string& path, engine::Vector2 size, engine::Vector2 fromCentre) {
  Box(b.Child(path), Align::Center, size, fromCentre);
}

// The dimmer over the whole screen comes first, so that it lies under the box and catches every
// tap that misses the box's buttons; then the box's frame.
void BuildBackdrop(TemplateBuilder& b) {
  engine::Stretch(b.Root());
  b.Add<engine::Image>("Dimmer")->SetColor({0.0f, 0.0f, 0.0f, 0.6f});
  engine::Stretch(b.Child("Dimmer"));
  b.Add<engine::Image>("Frame")->SetColor({0.22f, 0.18f, 0.32f, 0.97f});
  Centred(b, "Frame", kBoxSize, {});
}

// The badge on the box's top edge, the title under it, the message in the middle.
void PlaceTexts(TemplateBuilder& b, const std::string& messagePath) {
  Centred(b, "Header", {96, 96}, {0, kBoxTop});
  Centred(b, "Title", {500, 64}, {0, kBoxTop + 90});
  for (const auto& [path, size] : {std::pair{"Header", 56.0f}, std::pair{"Title", 34.0f}})
    if (auto* text = b.Child(path).GetComponent<engine::Text>()) {
      text->SetCentred(true);
      text->SetFontSize(size);
    }
  Centred(b, messagePath, {500, 300}, {0, -40});
}

// The name the type-12 message asks for fits in 20 characters; the fields hold no more.
constexpr int kNameCharacterLimit = 20;

struct Captions {
  const char* yes = "";
  const char* yesSub = "";
  const char* no = "";
  const char* noSub = "";
};

// A button at `path` with its caption and sub-caption texts, wired into the owner's field.
DialogButton* BuildButton(TemplateBuilder& b, engine::Component& owner, const char* field, const std::string& path,
                          const char* title, const char* subTitle) {
  b.Add<engine::Button>(path);
  auto* button = b.Add<DialogButton>(path);
  b.Add<engine::Text>(path + "/Title", title);
  b.Add<engine::Text>(path + "/SubTitle", subTitle);
  engine::Row(b.Child(path + "/Title"), 10.0f, 50.0f, 8.0f);
  engine::Row(b.Child(path + "/SubTitle"), 62.0f, 30.0f, 8.0f);
  b.Wire(*button, "_button", path);
  b.Wire(*button, "_txtTitle", path + "/Title");
  b.Wire(*button, "_txtSubTitle", path + "/SubTitle");
  b.Wire(owner, field, path);
  return button;
}

// Side by side along the bottom of the box, Yes on the left.
void BuildButtons(TemplateBuilder& b, engine::Component& owner, const Captions& captions) {
  BuildButton(b, owner, "_btnYes", "Buttons/Yes", captions.yes, captions.yesSub);
  BuildButton(b, owner, "_btnNo", "Buttons/No", captions.no, captions.noSub);
  Centred(b, "Buttons/Yes", {240, 104}, {-130, kBoxBottom - 90});
  Centred(b, "Buttons/No", {240, 104}, {130, kBoxBottom - 90});
}

// The parts every dialog class shares: header badge, title, message (at `messagePath`) and the
// two buttons.
template <class D>
D* BuildDialog(TemplateBuilder& b, const char* header, const char* title, const char* message,
               const Captions& captions, const std::string& messagePath = "Message") {
  BuildBackdrop(b);
  auto* dialog = b.Add<D>(b.Root());
  b.Add<engine::Text>("Header", header);
  b.Add<engine::Text>("Title", title);
  b.Add<engine::Text>(messagePath, message);
  PlaceTexts(b, messagePath);
  b.Wire(*dialog, "_txtHeaderTitle", "Header");
  b.Wire(*dialog, "_txtTitle", "Title");
  b.Wire(*dialog, "_txtMessage", messagePath);
  BuildButtons(b, *dialog, captions);
  return dialog;
}

engine::InputField* BuildNameField(TemplateBuilder& b, const std::string& path, const char* placeholder) {
  auto* field = b.Add<engine::InputField>(path);
  field->SetLineType(engine::LineType::SingleLine);
  field->SetCharacterLimit(kNameCharacterLimit);
  b.Add<engine::Text>(path + "/Placeholder", placeholder);
  engine::Stretch(b.Child(path + "/Placeholder"), {12, 8, 12, 8});
  return field;
}

// Fades in when shown; "FadeOut" from any state fades it out in a second, inside the 1.01
// seconds the dialog waits before it goes.
std::shared_ptr<const engine::AnimatorController> FadingController() {
  static const auto controller = [] {
    auto c = std::make_shared<engine::AnimatorController>("FullScreenDialog");
    c->AddState("FadeIn", 0.5)
        .AddState("Shown", 1.0, engine::StateLoop::Loop)
        .AddState("FadeOut", 1.0)
        .AddTrigger("FadeOut")
        .AddTransition({.from = "FadeIn", .to = "Shown", .afterEnd = true})
        .AddTransition({.from = "", .to = "FadeOut", .trigger = "FadeOut"});
    return std::shared_ptr<const engine::AnimatorController>(c);
  }();
  return controller;
}

template <class D>
void BuildFadingDialog(TemplateBuilder& b, const char* title, const char* message) {
  auto* dialog = BuildDialog<D>(b, "!", title, message, {"Ok", "是", "Close", "否"});
  b.Add<engine::Animator>(b.Root(), FadingController());
  b.Add<engine::CanvasGroup>(b.Root());
  b.Add<engine::AnimatorFade>(b.Root())
      ->Fade("FadeIn", 0.0f, 1.0f)
      .Fade("Shown", 1.0f, 1.0f)
      .Fade("FadeOut", 1.0f, 0.0f);
  b.Wire(*dialog, "_animator", "");
}

}  // namespace

void RegisterDialogTemplates(engine::Resources& resources) {
  // Every text comes from the setting.
  resources.RegisterTemplate("Prefabs/Dialog", [](TemplateBuilder& b) { BuildDialog<Dialog>(b, "!", "", "", {}); });

  resources.RegisterTemplate("Prefabs/InputDialog", [](TemplateBuilder& b) {
    auto* dialog = BuildDialog<Scripts::UI::InputDialog>(b, "!", "", "", {"OK", "决定"});
    BuildNameField(b, "Fields/LastName", "姓");
    BuildNameField(b, "Fields/FirstName", "名");
    // The question above, the two name fields side by side under it.
    Centred(b, "Message", {500, 180}, {0, -110});
    Centred(b, "Fields/LastName", {230, 76}, {-125, 60});
    Centred(b, "Fields/FirstName", {230, 76}, {125, 60});
    b.Wire(*dialog, "_inputField1", "Fields/LastName");
    b.Wire(*dialog, "_inputField2", "Fields/FirstName");
  });

  // The message of later logins sits with their decoration; the first login has its own text.
  resources.RegisterTemplate("Prefabs/DialogLogin", [](TemplateBuilder& b) {
    auto* dialog = BuildDialog<Scripts::UI::LoginDialog>(
        b, "!", "登录奖励", "登录奖励正在慢慢累积中，\n要观看视频获得3倍奖励吗？", {"Ok", "确定", "Close", "关闭"},
        "Normal/Message");
    b.Add<engine::Text>("Normal/Badge", "每日登录奖励");
    b.Add<engine::Text>("First/Message", "欢迎来到这里！\n观看视频就能领取『10000金币』的\n初次登录礼物哦。");
    b.Add<engine::Text>("First/Badge", "初次登录礼物");
    // One of the two is shown: each with its badge over the message.
    for (const std::string part : {"Normal", "First"}) {
      Centred(b, part + "/Badge", {320, 52}, {0, kBoxTop + 150});
      Centred(b, part + "/Message", {500, 260}, {0, 0});
    }
    b.Wire(*dialog, "_firstObjects", "First");
    b.Wire(*dialog, "_normalObjects", "Normal");
  });

  resources.RegisterTemplate("Prefabs/DialogReset", [](TemplateBuilder& b) {
    BuildFadingDialog<Scripts::UI::ResetDialog>(b, "重置今天",
                                                "观看视频就能让今天重新来过哦。\n今天的进度将会被重置，\n要重新开始今天吗？");
  });
  resources.RegisterTemplate("Prefabs/DialogEndPart", [](TemplateBuilder& b) {
    BuildFadingDialog<Scripts::UI::EndPartDialog>(b, "本章完",
                                                  "这一章的故事到这里就告一段落了。\n观看视频就能马上阅读下一章，\n要继续吗？");
  });
  resources.RegisterTemplate("Prefabs/DialogCharaEvent", [](TemplateBuilder& b) {
    BuildFadingDialog<Scripts::UI::CharaEventDialog>(b, "特别事件", "要消耗4000金币\n观看和他的特别事件吗？");
  });

  resources.RegisterTemplate("Prefabs/DialogReview", [](TemplateBuilder& b) {
    BuildBackdrop(b);
    auto* dialog = b.Add<Scripts::UI::ReviewDialog>(b.Root());
    b.Add<engine::Text>("Header", "!");
    b.Add<engine::Text>("Title", "喜欢这个游戏吗？");
    b.Add<engine::Text>("Message", "如果你喜欢这个故事，\n能给我们一个好评吗？\n你的支持就是我们最大的动力！");
    PlaceTexts(b, "Message");
    BuildButtons(b, *dialog, {"Yes", "去评价", "No", "下次再说"});
  });
}
