#pragma once
// A button that sends the player to the game's store page and remembers it, so the review prompt
// does not ask again. A button set not to review (scene data) records that the player has not.
#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/UI.h"

class ReviewButton : public engine::Component {
  SN_COMPONENT(ReviewButton)
 public:
  static void DescribeFields(engine::FieldRegistrar<ReviewButton>& r) { r.Field("_button", &ReviewButton::_button); }

  // Read by the review prompt; kept in the platform preferences of the running engine.
  static bool IsReviewed();
  static void SetIsReviewed(bool reviewed);

  void SetDoReview(bool doReview) { _doReview = doReview; }
  void OnStart() override;

 private:
  void OnClick();

  engine::Handle<engine::Button> _button;
  bool _doReview = false;
};
