/*
 * Shows the login dialog in one of two forms held by the same template. Build switches the forms,
 * sets the message where the setting may replace it, and lets either button start the delayed
 * close. The transcript then has to look for the message in whichever form is visible.
 */
#include "dialogs/LoginDialog.h"

namespace Scripts::UI {
namespace {
constexpr const char* kTemplatePath = "Prefabs/DialogLogin";
constexpr double kCloseDelaySeconds = 0.01;
}  // namespace

void LoginDialog::DescribeFields(engine::FieldRegistrar<LoginDialog>& r) {
  DescribeDialogFields(r);
  r.Field("_firstObjects", &LoginDialog::_firstObjects).Field("_normalObjects", &LoginDialog::_normalObjects);
}

engine::Observable<LoginDialog*> LoginDialog::ShowAsObservable(engine::SceneObject& parent, Setting::Type type) {
  return ShowAsObservable(parent, Setting(type), false);
}

engine::Observable<LoginDialog*> LoginDialog::ShowAsObservable(engine::SceneObject& parent, const Setting& setting,
                                                              bool isFirst) {
  return dialogs::detail::Show<LoginDialog>(
      DialogPrefabChache, kTemplatePath, parent,
      [&setting, isFirst](LoginDialog& dialog) {
        dialog.Build(setting, isFirst);
        dialog.ReportShown(dialog);
      },
      [setting, isFirst](engine::SceneObject& p) { return ShowAsObservable(p, setting, isFirst); });
}

void LoginDialog::Build(const Setting& setting, bool isFirst) {
  // The flag and its opposite go to the two groups, so one form is shown and the other hidden.
  if (_firstObjects) _firstObjects->SetActive(isFirst);
  if (_normalObjects) _normalObjects->SetActive(!isFirst);
  // An empty message keeps the template's text. On a first login the setting's message is dropped,
  // because its text object sits in the hidden form.
  if (!setting.Message.empty() && !isFirst && _txtMessage) _txtMessage->SetText(setting.Message);

  auto close = [this](const engine::Unit&) { CloseAfter(*this, kCloseDelaySeconds); };
  if (SetUpButton(_btnYes.Get(), setting.YesButtonTitle, setting.YesButtonSubTitle))
    Own(OnClickYesAsObservable().Subscribe(close));
  if (SetUpButton(_btnNo.Get(), setting.NoButtonTitle, setting.NoButtonSubTitle))
    Own(OnClickNoAsObservable().Subscribe(close));
}

// Needs ActiveInHierarchy: with the later-login group switched off, the message's own active flag
// can still be on.
std::string LoginDialog::MessageForTranscript() const {
  // The first-login form hides the message and shows its own text.
  if (_txtMessage && _txtMessage->Owner().ActiveInHierarchy()) return TextOf(_txtMessage);
  // One text is taken from a form that holds a badge as well; the template creates First/Message
  // ahead of First/Badge.
  if (_firstObjects && _firstObjects->ActiveSelf())
    if (auto* text = _firstObjects->GetComponentInChildren<engine::Text>()) return text->GetText();
  return TextOf(_txtMessage);
}

}  // namespace Scripts::UI
