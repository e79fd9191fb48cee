#pragma once
// A button that shares a screenshot of the game with its title and store page: the screen is
// captured at once and the share sheet opens one second later, when the picture is written.
#include <string>

#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/UI.h"

class ShareButton : public engine::Component {
  SN_COMPONENT(ShareButton)
 public:
  static constexpr const char* kShareText = "星辰手记";
  static constexpr double kShareDelaySeconds = 1.0;

  static void DescribeFields(engine::FieldRegistrar<ShareButton>& r) { r.Field("_button", &ShareButton::_button); }
  // The game's store page.
  static std::string Url();

  void OnStart() override;

 private:
  void OnClick();

  engine::Handle<engine::Button> _button;
};
