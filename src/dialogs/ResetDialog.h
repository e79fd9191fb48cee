#pragma once
// The day-reset dialog: full screen, fading out once answered.
#include "dialogs/Dialog.h"
#include "engine/Animator.h"

namespace Scripts::UI {

class ResetDialog : public Dialog {
  SN_COMPONENT(ResetDialog)
 public:
  static void DescribeFields(engine::FieldRegistrar<ResetDialog>& r);

  static engine::Observable<ResetDialog*> ShowAsObservable(engine::SceneObject& parent, Setting::Type type);
  // Shows a copy of "Prefabs/DialogReset" under the parent. Empty fields of the setting leave the
  // template's texts; an answer sets the trigger "FadeOut" and destroys the dialog 1.01 seconds
  // later.
  static engine::Observable<ResetDialog*> ShowAsObservable(engine::SceneObject& parent, const Setting& setting);

 private:
  engine::Handle<engine::Animator> _animator;

  static inline dialogs::detail::TemplateCache DialogPrefabChache;
};

}  // namespace Scripts::UI
