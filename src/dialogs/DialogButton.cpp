/*
 * Writes and reads a button's two captions through handles that are looked up on each call: a
 * caption without a live text object is skipped on writing and reads as an empty string.
 */
#include "dialogs/DialogButton.h"

void DialogButton::DescribeFields(engine::FieldRegistrar<DialogButton>& r) {
  r.Field("_button", &DialogButton::_button)
      .Field("_txtTitle", &DialogButton::_txtTitle)
      .Field("_txtSubTitle", &DialogButton::_txtSubTitle);
}

void DialogButton::TitleString(std::string text) {
  if (auto* t = _txtTitle.Get()) t->SetText(std::move(text));
}

void DialogButton::SubTitleString(std::string text) {
  if (auto* t = _txtSubTitle.Get()) t->SetText(std::move(text));
}

std::string DialogButton::TitleText() const {
  auto* t = _txtTitle.Get();
  return t ? t->GetText() : std::string();
}

std::string DialogButton::SubTitleText() const {
  auto* t = _txtSubTitle.Get();
  return t ? t->GetText() : std::string();
}
