#pragma once
// The review prompt. Its texts are its template's; a player who has reviewed already (the
// preference "PlayerPrefs.IsReviewedKey" holds 1) is not asked again.
#include <string>

#include "dialogs/DialogButton.h"
#include "dialogs/DialogShow.h"
#include "dialogs/DialogTranscript.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Reactive.h"

namespace Scripts::UI {

class ReviewDialog : public engine::Component, public DialogTranscript {
  SN_COMPONENT(ReviewDialog)
 public:
  static void DescribeFields(engine::FieldRegistrar<ReviewDialog>& r);

  // Shows a copy of "Prefabs/DialogReview" under the parent, or completes at once without a
  // dialog when the player has reviewed already.
  static engine::Observable<ReviewDialog*> ShowAsObservable(engine::SceneObject& parent);
  static bool IsReviewed(engine::Engine& engine);

  // One value per click. An answer makes both buttons non-interactable, so it comes once.
  engine::Observable<engine::Unit> OnClickYesAsObservable() const;
  engine::Observable<engine::Unit> OnClickNoAsObservable() const;

  // The prompt's texts are those of the template's children "Header", "Title" and "Message".
  std::string DescribeForTranscript() const override;
  std::string TitleForTranscript() const override;

  void OnDestroyed() override { ReportClosed(*this); }

 private:
  void Build();
  std::string ChildText(std::string_view name) const;

  engine::Handle<DialogButton> _btnYes;
  engine::Handle<DialogButton> _btnNo;

  static inline dialogs::detail::TemplateCache DialogPrefabChache;
};

}  // namespace Scripts::UI
