/*
 * Shows a dialog from its own prefab through the shared Show frame and sets it up with
 * BuildFading, so an answer plays the fade before the dialog closes.
 */
#include "dialogs/CharaEventDialog.h"

namespace Scripts::UI {

void CharaEventDialog::DescribeFields(engine::FieldRegistrar<CharaEventDialog>& r) {
  DescribeDialogFields(r);
  r.Field("_animator", &CharaEventDialog::_animator);
}

engine::Observable<CharaEventDialog*> CharaEventDialog::ShowAsObservable(engine::SceneObject& parent, Setting::Type type) {
  return ShowAsObservable(parent, Setting(type));
}

engine::Observable<CharaEventDialog*> CharaEventDialog::ShowAsObservable(engine::SceneObject& parent, const Setting& setting) {
  // The first lambda runs, if at all, during this call and may refer to setting; the second can
  // run after the template has loaded, so it holds a copy.
  return dialogs::detail::Show<CharaEventDialog>(
      DialogPrefabChache, "Prefabs/DialogCharaEvent", parent,
      [&setting](CharaEventDialog& dialog) {
        dialog.BuildFading(setting, dialog._animator);
        dialog.ReportShown(dialog);
      },
      [setting](engine::SceneObject& p) { return ShowAsObservable(p, setting); });
}

}  // namespace Scripts::UI
