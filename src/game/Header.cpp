#include "game/Header.h"

void Header::DescribeFields(engine::FieldRegistrar<Header>& r) {
  r.Field("_textMoney", &Header::_textMoney)
      .Field("_textStaminaTime", &Header::_textStaminaTime)
      .Field("_imagesStaminaIcon", &Header::_imagesStaminaIcon)
      .Field("_spriteWeeks", &Header::_spriteWeeks)
      .Field("_imageWeekly", &Header::_imageWeekly)
      .Field("_textDay", &Header::_textDay)
      .Field("_textLimitDay", &Header::_textLimitDay)
      .Field("_buttonCalendar", &Header::_buttonCalendar)
      .Field("_buttonRecovery", &Header::_buttonRecovery);
}
