/*
 * Fills a copy of the dialog template from a Setting and closes it after an answer.
 * ShowAsObservable goes through the shared Show frame, which calls Build at once when the template
 * is cached and otherwise repeats the show after loading it. Build and BuildFading share SetTexts
 * and SetUpButton, and differ in how they treat empty texts and in what a click does before the
 * dialog closes. The transcript methods read the texts back from the live dialog, not from the
 * Setting.
 */
#include "dialogs/Dialog.h"

namespace {
constexpr const char* kTemplatePath = "Prefabs/Dialog";
constexpr double kCloseDelaySeconds = 0.01;
// Long enough for the "FadeOut" animation of the full-screen dialogs.
constexpr double kFadeCloseDelaySeconds = 1.01;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Settings and the built-in messages

Dialog::Setting::Setting() : HeaderTitle("!") {}

// Starts from the default constructor, so a type the switch does not know keeps the badge "!". A
// known type overwrites all seven texts, and an empty header there removes the badge.
Dialog::Setting::Setting(Type type) : Setting() {
  // An empty yes or no caption later makes SetUpButton hide that button: StaminaMax passes an
  // empty yes and "Close" for no, so only the No button appears.
  auto set = [this](const char* header, const char* title, const char* message, const char* yes,
                    const char* yesSub, const char* no, const char* noSub) {
    HeaderTitle = header;
    Title = title;
    Message = message;
    YesButtonTitle = yes;
    YesButtonSubTitle = yesSub;
    NoButtonTitle = no;
    NoButtonSubTitle = noSub;
  };
  switch (type) {
    case Type::StaminaEmpty:
      set("!", "体力不足", "随着时间流逝将会慢慢恢复，\n不过观看广告可以立刻全部恢复，\n要全部恢复吗？", "OK", "全部恢复",
          "Close", "关闭");
      break;
    case Type::StaminaEmpty2:
      set("!", "体力不足", "随着时间流逝将会慢慢恢复，请耐心等待", "", "", "Close", "关闭");
      break;
    case Type::StaminaRecover:
      set("!", "体力恢复", "要观看视频恢复４体力吗？\n※体力不足的时候就进行恢复吧", "OK", "全部恢复", "Close", "关闭");
      break;
    case Type::StaminaRecovered:
      set("!", "体力已恢复", "体力不足的时候就进行恢复吧", "", "", "Close", "关闭");
      break;
    case Type::StaminaMax:
      set("!", "体力ＭＡＸ", "体力已达最大值", "", "", "Close", "关闭");
      break;
    case Type::CoinEmpty:
      set("!", "金币不足", "持有金币不足，\n请选择其他选项", "", "", "Close", "关闭");
      break;
    // Header, title and message are empty here. Unless the caller fills them in, Build blanks
    // those texts, while BuildFading leaves what the template says.
    case Type::CharaEvent:
      set("", "", "", "是", "", "否", "");
      break;
    case Type::RestartConfirm:
      set("!", "从头开始", "在已经开始游玩的情况下，\n虚拟形象的样子和持有金钱都会遭到重置，\n真的要从头开始游玩吗？", "OK",
          "从头开始游玩", "Close", "关闭");
      break;
    case Type::ReleaseConfirm:
      set("!", "解禁确认", "要消耗１张票解禁吗？", "OK", "解禁", "Close", "关闭");
      break;
    case Type::NotReleasedDatabase:
      set("!", "未解禁", "【条件提示】\n最后的礼物", "", "", "Close", "关闭");
      break;
    case Type::NotReleasedCatalog:
      set("!", "未解禁", "【条件提示】\n真实的故事", "", "", "Close", "关闭");
      break;
    case Type::FavorabililtyConfirm:
      set("!", "信息", "要确认现在的好感度吗？\n（注意：会播放广告，5秒后可关闭）", "Yes", "确认", "No", "不看");
      break;
    case Type::InputName:
      set("!", "请输入你的名字。", "请确保你输入的名字\n在20个文字以内。", "OK", "决定", "", "");
      break;
    case Type::ResetToday:
      set("", "", "", "Ok", "是", "Close", "否");
      break;
    case Type::EndPart:
      set("", "", "", "Ok", "是", "Close", "否");
      break;
    case Type::RewardSelection:
      set("!", "播放视频", "要观看视频\n选择这个选项吗？", "Yes", "观看", "No", "不看");
      break;
    case Type::RewardByteSelection:
      set("!", "播放视频", "要观看视频\n选择这个兼职吗？", "Yes", "观看", "No", "不看");
      break;
    case Type::ErrorNotNetworkConnected:
      set("!", "广告错误", "请确认通讯信号的状况", "", "", "Close", "关闭");
      break;
    case Type::ErrorFaildLoadingAd:
      set("!", "广告错误", "广告正在准备中，\n请稍后再试", "", "", "Close", "关闭");
      break;
    default:
      // Outside the table: the badge alone, and no button.
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Showing

engine::Observable<Dialog*> Dialog::ShowAsObservable(engine::SceneObject& parent, Setting::Type type) {
  // This temporary Setting is gone when the statement ends, which is why the overload below must
  // copy it for a show that has to wait for the load.
  return ShowAsObservable(parent, Setting(type));
}

engine::Observable<Dialog*> Dialog::ShowAsObservable(engine::SceneObject& parent, const Setting& setting) {
  // build refers to setting because it runs within this call or not at all. The second lambda may
  // run once the load is done, so it carries its own copy.
  return dialogs::detail::Show<Dialog>(
      DialogPrefabChache, kTemplatePath, parent,
      [&setting](Dialog& dialog) {
        dialog.Build(setting);
        // Comes after Build, because DescribeForTranscript reads the live texts and buttons, which
        // show the setting's words only from then on.
        dialog.ReportShown(dialog);
      },
      [setting](engine::SceneObject& p) { return ShowAsObservable(p, setting); });
}

// Buttons that SetUpButton hides or does not find get no closing subscription.
void Dialog::Build(const Setting& setting) {
  SetTexts(setting, EmptyField::ClearsText);
  // The closing subscriptions come first, so a click closes the dialog before any caller hears it.
  if (SetUpButton(_btnYes.Get(), setting.YesButtonTitle, setting.YesButtonSubTitle))
    Own(OnClickYesAsObservable().Subscribe([this](const engine::Unit&) { CloseAfter(*this, kCloseDelaySeconds); }));
  if (SetUpButton(_btnNo.Get(), setting.NoButtonTitle, setting.NoButtonSubTitle))
    Own(OnClickNoAsObservable().Subscribe([this](const engine::Unit&) { CloseAfter(*this, kCloseDelaySeconds); }));
}

// The animator handle is copied into the click handler and looked up at the click. If the animator
// is missing by then, no fade is triggered, but the dialog still closes after the same delay.
void Dialog::BuildFading(const Setting& setting, const engine::Handle<engine::Animator>& animator) {
  SetTexts(setting, EmptyField::KeepsTemplateText);
  auto fadeOut = [this, animator](const engine::Unit&) {
    if (auto* a = animator.Get()) a->SetTrigger("FadeOut");
    CloseAfter(*this, kFadeCloseDelaySeconds);
  };
  if (SetUpButton(_btnYes.Get(), setting.YesButtonTitle, setting.YesButtonSubTitle))
    Own(OnClickYesAsObservable().Subscribe(fadeOut));
  if (SetUpButton(_btnNo.Get(), setting.NoButtonTitle, setting.NoButtonSubTitle))
    Own(OnClickNoAsObservable().Subscribe(fadeOut));
}

// ---------------------------------------------------------------------------------------------
// Building blocks the dialog classes share

void Dialog::SetTexts(const Setting& setting, EmptyField empty) {
  // A text the template did not wire is skipped. An empty value reaches SetText only under
  // ClearsText, where it wipes the template's placeholder.
  auto put = [empty](const engine::Handle<engine::Text>& text, const std::string& value) {
    if (!text) return;
    if (value.empty() && empty == EmptyField::KeepsTemplateText) return;
    text->SetText(value);
  };
  put(_txtHeaderTitle, setting.HeaderTitle);
  put(_txtTitle, setting.Title);
  put(_txtMessage, setting.Message);
}

// The title alone decides: a button with a sub-caption but an empty title is hidden.
bool Dialog::SetUpButton(DialogButton* button, const std::string& title, const std::string& subTitle) {
  if (!button) return false;
  if (title.empty()) {
    button->Owner().SetActive(false);
    return false;
  }
  // Switched on explicitly, so the result does not depend on whether the template has the button
  // active.
  button->Owner().SetActive(true);
  button->TitleString(title);
  button->SubTitleString(subTitle);
  return true;
}

// The Yes button is the source of the clicks, and both handles go along because either answer must
// lock both buttons. Without a Yes button the stream completes without a value.
engine::Observable<engine::Unit> Dialog::OnClickYesAsObservable() const {
  return dialogs::detail::LockingClicks(_btnYes.Get(), _btnYes, _btnNo);
}

engine::Observable<engine::Unit> Dialog::OnClickNoAsObservable() const {
  return dialogs::detail::LockingClicks(_btnNo.Get(), _btnYes, _btnNo);
}

// A text that is not wired or has gone reads as empty, so a transcript can be made from a partly
// wired template.
std::string Dialog::TextOf(const engine::Handle<engine::Text>& text) { return text ? text->GetText() : std::string(); }

// ---------------------------------------------------------------------------------------------
// Transcript

std::string Dialog::MessageForTranscript() const { return TextOf(_txtMessage); }

std::string Dialog::TitleForTranscript() const { return TextOf(_txtTitle); }

// Title and message go through virtual methods, so a derived dialog that shows its text elsewhere
// can supply it here.
std::string Dialog::DescribeForTranscript() const {
  return Describe(TypeName(), TextOf(_txtHeaderTitle), TitleForTranscript(), MessageForTranscript(), _btnYes.Get(),
                  _btnNo.Get());
}
