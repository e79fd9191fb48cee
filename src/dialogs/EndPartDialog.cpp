/*
 * Shows the end-of-part dialog through the shared Show helper, which gets a step that fills the
 * dialog and a step that starts the whole call again with the same setting.
 */
#include "dialogs/EndPartDialog.h"

namespace Scripts::UI {

void EndPartDialog::DescribeFields(engine::FieldRegistrar<EndPartDialog>& r) {
  DescribeDialogFields(r);
  r.Field("_animator", &EndPartDialog::_animator);
}

engine::Observable<EndPartDialog*> EndPartDialog::ShowAsObservable(engine::SceneObject& parent, Setting::Type type) {
  return ShowAsObservable(parent, Setting(type));
}

engine::Observable<EndPartDialog*> EndPartDialog::ShowAsObservable(engine::SceneObject& parent, const Setting& setting) {
  // The restart step copies the setting because it can run after the caller's reference has ended.
  return dialogs::detail::Show<EndPartDialog>(
      DialogPrefabChache, "Prefabs/DialogEndPart", parent,
      [&setting](EndPartDialog& dialog) {
        dialog.BuildFading(setting, dialog._animator);
        // Reported after BuildFading, since the description is read from the finished texts.
        dialog.ReportShown(dialog);
      },
      [setting](engine::SceneObject& p) { return ShowAsObservable(p, setting); });
}

}  // namespace Scripts::UI
