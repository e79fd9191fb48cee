#pragma once
// The login-bonus dialog, with a first-login form and the form of later logins.
#include "dialogs/Dialog.h"

namespace Scripts::UI {

class LoginDialog : public Dialog {
  SN_COMPONENT(LoginDialog)
 public:
  static void DescribeFields(engine::FieldRegistrar<LoginDialog>& r);

  // The form of later logins.
  static engine::Observable<LoginDialog*> ShowAsObservable(engine::SceneObject& parent, Setting::Type type);
  // Shows a copy of "Prefabs/DialogLogin" under the parent. The header badge and title are the
  // template's; the message is the setting's only for a later login with a message.
  static engine::Observable<LoginDialog*> ShowAsObservable(engine::SceneObject& parent, const Setting& setting,
                                                          bool isFirst);
  // The same in a routine: `co_await LoginDialog::Show(parent, setting, isFirst)` gives the
  // shown dialog, or an empty handle when it could not be shown.
  static dialogs::Shown<LoginDialog> Show(engine::SceneObject& parent, const Setting& setting, bool isFirst) {
    return dialogs::Shown<LoginDialog>(ShowAsObservable(parent, setting, isFirst));
  }

 protected:
  std::string MessageForTranscript() const override;

 private:
  void Build(const Setting& setting, bool isFirst);

  engine::Handle<engine::SceneObject> _firstObjects;
  engine::Handle<engine::SceneObject> _normalObjects;

  static inline dialogs::detail::TemplateCache DialogPrefabChache;
};

}  // namespace Scripts::UI
