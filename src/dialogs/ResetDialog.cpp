/*
 * Shows the day-reset dialog by handing the shared Show helper two steps: one fills a new copy and
 * reports it, the other repeats the request for a given parent.
 */
#include "dialogs/ResetDialog.h"

namespace Scripts::UI {

void ResetDialog::DescribeFields(engine::FieldRegistrar<ResetDialog>& r) {
  DescribeDialogFields(r);
  r.Field("_animator", &ResetDialog::_animator);
}

engine::Observable<ResetDialog*> ResetDialog::ShowAsObservable(engine::SceneObject& parent, Setting::Type type) {
  return ShowAsObservable(parent, Setting(type));
}

engine::Observable<ResetDialog*> ResetDialog::ShowAsObservable(engine::SceneObject& parent, const Setting& setting) {
  // The filling step borrows the setting, while the repeating step owns a copy that stays valid
  // after this call returns.
  return dialogs::detail::Show<ResetDialog>(
      DialogPrefabChache, "Prefabs/DialogReset", parent,
      [&setting](ResetDialog& dialog) {
        // Must precede ReportShown, which stores the texts as they are at that moment.
        dialog.BuildFading(setting, dialog._animator);
        dialog.ReportShown(dialog);
      },
      [setting](engine::SceneObject& p) { return ShowAsObservable(p, setting); });
}

}  // namespace Scripts::UI
