#include "dialogs/ReviewDialog.h"

#include "framework/ReviewedFlag.h"

namespace Scripts::UI {
namespace {
constexpr const char* kTemplatePath = "Prefabs/DialogReview";
constexpr double kCloseDelaySeconds = 0.01;
}  // namespace

void ReviewDialog::DescribeFields(engine::FieldRegistrar<ReviewDialog>& r) {
  r.Field("_btnYes", &ReviewDialog::_btnYes).Field("_btnNo", &ReviewDialog::_btnNo);
}

bool ReviewDialog::IsReviewed(engine::Engine& engine) {
  return ReviewedFlag::Read(engine.Services().preferences);
}

engine::Observable<ReviewDialog*> ReviewDialog::ShowAsObservable(engine::SceneObject& parent) {
  // Asked again after the template has loaded: the player may have reviewed meanwhile.
  if (IsReviewed(parent.GetEngine())) return engine::Empty<ReviewDialog*>();
  return dialogs::detail::Show<ReviewDialog>(
      DialogPrefabChache, kTemplatePath, parent,
      [](ReviewDialog& dialog) {
        dialog.Build();
        dialog.ReportShown(dialog);
      },
      [](engine::SceneObject& p) { return ShowAsObservable(p); });
}

void ReviewDialog::Build() {
  // No text is set: the template carries the prompt.
  auto close = [this](const engine::Unit&) { CloseAfter(*this, kCloseDelaySeconds); };
  Own(OnClickYesAsObservable().Subscribe(close));
  Own(OnClickNoAsObservable().Subscribe(close));
}

// Both buttons are locked, not only the pressed one: a Yes and then a No before the dialog has
// gone would answer twice.
engine::Observable<engine::Unit> ReviewDialog::OnClickYesAsObservable() const {
  return dialogs::detail::LockingClicks(_btnYes.Get(), _btnYes, _btnNo);
}

engine::Observable<engine::Unit> ReviewDialog::OnClickNoAsObservable() const {
  return dialogs::detail::LockingClicks(_btnNo.Get(), _btnYes, _btnNo);
}

std::string ReviewDialog::ChildText(std::string_view name) const {
  engine::SceneObject* child = Owner().Find(name);
  engine::Text* text = child ? child->GetComponent<engine::Text>() : nullptr;
  return text ? text->GetText() : std::string();
}

std::string ReviewDialog::TitleForTranscript() const { return ChildText("Title"); }

std::string ReviewDialog::DescribeForTranscript() const {
  return Describe(TypeName(), ChildText("Header"), TitleForTranscript(), ChildText("Message"), _btnYes.Get(),
                  _btnNo.Get());
}

}  // namespace Scripts::UI
