#pragma once
// The header bar of the hub and story screens: coins, the stamina icons and timer, the story day
// and weekday, and the stamina recovery button. The system-UI layer and the scenario commands show
// and hide it through its scene object.
#include <vector>

#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/UI.h"

class Header : public engine::Component {
  SN_COMPONENT(Header)
 public:
  static void DescribeFields(engine::FieldRegistrar<Header>& r);

 private:
  engine::Handle<engine::Text> _textMoney;
  engine::Handle<engine::Text> _textStaminaTime;
  // One icon per stamina point, in order.
  std::vector<engine::Handle<engine::Image>> _imagesStaminaIcon;
  // The weekday pictures, in the order of GameManager::StringWeeks.
  std::vector<engine::Handle<engine::Image>> _spriteWeeks;
  engine::Handle<engine::Image> _imageWeekly;
  engine::Handle<engine::Text> _textDay;
  // Parts of the bar that other components drive.
  engine::Handle<engine::Text> _textLimitDay;
  engine::Handle<engine::Button> _buttonCalendar;
  engine::Handle<engine::Button> _buttonRecovery;
};
