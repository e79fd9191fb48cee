/*
 * Shows the name dialog and keeps its Yes button in step with two input fields. Build subscribes
 * to both fields and to the buttons; each text change runs RefreshYes, and an answer starts the
 * delayed close. The texts go out with the Yes click, read from the fields at that moment.
 */
#include "dialogs/InputDialog.h"

namespace Scripts::UI {
namespace {
constexpr const char* kTemplatePath = "Prefabs/InputDialog";
constexpr double kCloseDelaySeconds = 0.01;

// A field that is missing or already destroyed reads as an empty text.
std::string FieldText(const engine::Handle<engine::InputField>& field) { return field ? field->GetText() : std::string(); }
}  // namespace

void InputDialog::DescribeFields(engine::FieldRegistrar<InputDialog>& r) {
  DescribeDialogFields(r);
  r.Field("_inputField1", &InputDialog::_inputField1).Field("_inputField2", &InputDialog::_inputField2);
}

engine::Observable<InputDialog*> InputDialog::ShowAsObservable(engine::SceneObject& parent, Setting::Type type) {
  return ShowAsObservable(parent, Setting(type));
}

engine::Observable<InputDialog*> InputDialog::ShowAsObservable(engine::SceneObject& parent, const Setting& setting) {
  return dialogs::detail::Show<InputDialog>(
      DialogPrefabChache, kTemplatePath, parent,
      [&setting](InputDialog& dialog) {
        dialog.Build(setting);
        dialog.ReportShown(dialog);
      },
      [setting](engine::SceneObject& p) { return ShowAsObservable(p, setting); });
}

void InputDialog::Build(const Setting& setting) {
  SetTexts(setting, EmptyField::ClearsText);
  // Each field's stream hands over its current text at once, so Yes starts disabled while
  // either field is empty. The watches end with the dialog, whose fields they watch.
  for (const auto* field : {&_inputField1, &_inputField2})
    if (*field) Own((*field)->OnValueChangedAsObservable().Subscribe([this](const std::string&) { RefreshYes(); }));
  // Called once more directly, because a missing field has no stream that would trigger the first
  // check.
  RefreshYes();

  // The close is subscribed only when SetUpButton accepts the button. The 0.01 second delay leaves
  // the fields in place while other subscribers to the same click read them.
  if (SetUpButton(_btnYes.Get(), setting.YesButtonTitle, setting.YesButtonSubTitle))
    Own(OnClickYesAsObservable().Subscribe([this](const Texts&) { CloseAfter(*this, kCloseDelaySeconds); }));
  if (SetUpButton(_btnNo.Get(), setting.NoButtonTitle, setting.NoButtonSubTitle))
    Own(Dialog::OnClickNoAsObservable().Subscribe([this](const engine::Unit&) { CloseAfter(*this, kCloseDelaySeconds); }));
}

void InputDialog::RefreshYes() {
  // Once answered the buttons stay locked, whatever is typed meanwhile.
  if (IsClosing()) return;
  engine::Button* yes = _btnYes ? _btnYes->Button() : nullptr;
  // Both texts must be non-empty: a last name without a first name leaves Yes disabled. Spaces
  // count as text, since nothing is trimmed.
  if (yes) yes->SetInteractable(!FieldText(_inputField1).empty() && !FieldText(_inputField2).empty());
}

engine::Observable<InputDialog::Texts> InputDialog::OnClickYesAsObservable() const {
  // The stream captures copies of the handles, not the dialog, so the lambda needs no live `this`
  // to read the fields.
  engine::Handle<engine::InputField> first = _inputField1, second = _inputField2;
  return Dialog::OnClickYesAsObservable().Select(
      [first, second](const engine::Unit&) { return Texts{FieldText(first), FieldText(second)}; });
}

}  // namespace Scripts::UI
