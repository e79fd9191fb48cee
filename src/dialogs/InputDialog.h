#pragma once
// The name input at the start of the story: two single-line fields, and Yes only while both
// hold a text.
#include <array>
#include <string>

#include "dialogs/Dialog.h"
#include "engine/UI.h"

namespace Scripts::UI {

class InputDialog : public Dialog {
  SN_COMPONENT(InputDialog)
 public:
  using Texts = std::array<std::string, 2>;

  static void DescribeFields(engine::FieldRegistrar<InputDialog>& r);

  static engine::Observable<InputDialog*> ShowAsObservable(engine::SceneObject& parent, Setting::Type type);
  // Shows a copy of "Prefabs/InputDialog" under the parent.
  static engine::Observable<InputDialog*> ShowAsObservable(engine::SceneObject& parent, const Setting& setting);

  // For each click of Yes, the text of the first field, then that of the second. A click makes
  // both buttons non-interactable, so the answer comes once.
  engine::Observable<Texts> OnClickYesAsObservable() const;

 private:
  void Build(const Setting& setting);
  void RefreshYes();

  engine::Handle<engine::InputField> _inputField1;
  engine::Handle<engine::InputField> _inputField2;

  static inline dialogs::detail::TemplateCache DialogPrefabChache;
};

}  // namespace Scripts::UI
