#pragma once
// The end-of-part dialog: full screen, fading out once answered.
#include "dialogs/Dialog.h"
#include "engine/Animator.h"

namespace Scripts::UI {

class EndPartDialog : public Dialog {
  SN_COMPONENT(EndPartDialog)
 public:
  static void DescribeFields(engine::FieldRegistrar<EndPartDialog>& r);

  static engine::Observable<EndPartDialog*> ShowAsObservable(engine::SceneObject& parent, Setting::Type type);
  // Shows a copy of "Prefabs/DialogEndPart" under the parent. Empty fields of the setting leave the
  // template's texts; an answer sets the trigger "FadeOut" and destroys the dialog 1.01 seconds
  // later.
  static engine::Observable<EndPartDialog*> ShowAsObservable(engine::SceneObject& parent, const Setting& setting);

 private:
  engine::Handle<engine::Animator> _animator;

  static inline dialogs::detail::TemplateCache DialogPrefabChache;
};

}  // namespace Scripts::UI
