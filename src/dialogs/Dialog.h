#pragma once
// The modal dialog every question, warning and error of the game is shown in: a header badge, a
// title, a message and up to two buttons, Yes and No. The first show waits for the template to
// load; the stream then hands the shown dialog over once, and the dialog destroys itself shortly
// after either button is pressed.
#include <cstdint>
#include <string>

#include "dialogs/DialogButton.h"
#include "dialogs/DialogShow.h"
#include "dialogs/DialogTranscript.h"
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Reactive.h"
#include "engine/SceneObject.h"
#include "engine/UI.h"

class Dialog : public engine::Component, public DialogTranscript {
  SN_COMPONENT(Dialog)
 public:
  // The seven texts of a dialog. An empty caption hides its button.
  class Setting {
   public:
    // The built-in messages.
    enum class Type : int32_t {
      StaminaEmpty = 0,
      StaminaEmpty2 = 1,
      StaminaRecover = 2,
      StaminaRecovered = 3,
      StaminaMax = 4,
      CoinEmpty = 5,
      CharaEvent = 6,
      RestartConfirm = 7,
      ReleaseConfirm = 8,
      NotReleasedDatabase = 9,
      NotReleasedCatalog = 10,
      FavorabililtyConfirm = 11,
      InputName = 12,
      ResetToday = 13,
      EndPart = 14,
      RewardSelection = 15,
      RewardByteSelection = 16,
      ErrorNotNetworkConnected = 17,
      ErrorFaildLoadingAd = 18,
    };

    // The badge "!" and nothing else; the caller fills the rest.
    Setting();
    // The built-in message of that type; a value outside the table leaves only the badge "!".
    explicit Setting(Type type);

    std::string HeaderTitle;
    std::string Title;
    std::string Message;
    std::string YesButtonTitle;
    std::string YesButtonSubTitle;
    std::string NoButtonTitle;
    std::string NoButtonSubTitle;
  };

  static void DescribeFields(engine::FieldRegistrar<Dialog>& r) { DescribeDialogFields(r); }

  static engine::Observable<Dialog*> ShowAsObservable(engine::SceneObject& parent, Setting::Type type);
  // Shows a copy of "Prefabs/Dialog" under the parent; the stream delivers it once and completes
  // (empty when the template cannot be loaded).
  static engine::Observable<Dialog*> ShowAsObservable(engine::SceneObject& parent, const Setting& setting);

  // The same in a routine: `co_await Dialog::Show(parent, type)` gives the shown dialog, or an
  // empty handle when it could not be shown.
  static dialogs::Shown<Dialog> Show(engine::SceneObject& parent, Setting::Type type) {
    return dialogs::Shown<Dialog>(ShowAsObservable(parent, type));
  }
  static dialogs::Shown<Dialog> Show(engine::SceneObject& parent, const Setting& setting) {
    return dialogs::Shown<Dialog>(ShowAsObservable(parent, setting));
  }
  // `co_await dialog->Answer()`: the button pressed first, or Closed when it goes without one.
  dialogs::AnswerOf<Dialog> Answer() { return dialogs::AnswerOf<Dialog>(*this); }

  // One value per click. Both buttons are made non-interactable before a click is delivered, so
  // no second click on either button can follow.
  engine::Observable<engine::Unit> OnClickYesAsObservable() const;
  engine::Observable<engine::Unit> OnClickNoAsObservable() const;

  std::string DescribeForTranscript() const override;
  std::string TitleForTranscript() const override;

  void OnDestroyed() override { ReportClosed(*this); }

 protected:
  // Registers the fields every dialog class shares, for a class derived from Dialog.
  template <class T>
  static void DescribeDialogFields(engine::FieldRegistrar<T>& r) {
    r.template Field<engine::Text>("_txtHeaderTitle", &Dialog::_txtHeaderTitle)
        .template Field<engine::Text>("_txtTitle", &Dialog::_txtTitle)
        .template Field<engine::Text>("_txtMessage", &Dialog::_txtMessage)
        .template Field<DialogButton>("_btnYes", &Dialog::_btnYes)
        .template Field<DialogButton>("_btnNo", &Dialog::_btnNo);
  }

  enum class EmptyField { ClearsText, KeepsTemplateText };
  // Header badge, title and message from the setting.
  void SetTexts(const Setting& setting, EmptyField empty);
  // Hides the button when the caption is empty; otherwise shows it with its captions. True when
  // the button is shown.
  static bool SetUpButton(DialogButton* button, const std::string& title, const std::string& subTitle);
  // The three full-screen dialogs that fade out: texts only where the setting has one, and an
  // answer sets "FadeOut" and destroys the dialog once the fade has run.
  void BuildFading(const Setting& setting, const engine::Handle<engine::Animator>& animator);
  // The message as the player sees it (a derived dialog may show another text instead).
  virtual std::string MessageForTranscript() const;
  static std::string TextOf(const engine::Handle<engine::Text>& text);

  engine::Handle<engine::Text> _txtHeaderTitle;
  engine::Handle<engine::Text> _txtTitle;
  engine::Handle<engine::Text> _txtMessage;
  engine::Handle<DialogButton> _btnYes;
  engine::Handle<DialogButton> _btnNo;

 private:
  void Build(const Setting& setting);

  static inline dialogs::detail::TemplateCache DialogPrefabChache;
};
