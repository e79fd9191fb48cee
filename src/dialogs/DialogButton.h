#pragma once
// One button of a dialog: the clickable control with a large caption and a small sub-caption.
#include <string>

#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/UI.h"

class DialogButton : public engine::Component {
  SN_COMPONENT(DialogButton)
 public:
  static void DescribeFields(engine::FieldRegistrar<DialogButton>& r);

  // The clickable control; nullptr when the template wired none.
  engine::Button* Button() const { return _button.Get(); }
  void TitleString(std::string text);
  void SubTitleString(std::string text);

  // What the captions read now (empty when the template wired no text).
  std::string TitleText() const;
  std::string SubTitleText() const;

 private:
  engine::Handle<engine::Button> _button;
  engine::Handle<engine::Text> _txtTitle;
  engine::Handle<engine::Text> _txtSubTitle;
};
