#pragma once
// The story calendar: the July and August pages, starting on the month the story is in
// ("Month"), a button that turns to the other month and names it, and a close button.
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Reactive.h"
#include "engine/UI.h"

namespace story {
class AdvEngineComponent;
}

namespace Scripts::UI {

class CalendarPanel : public engine::Component {
  SN_COMPONENT(CalendarPanel)
 public:
  static constexpr std::string_view TemplatePath = "Prefabs/CalendarPanel";

  static void DescribeFields(engine::FieldRegistrar<CalendarPanel>& r);

  // The switch button's text while that month shows: it names the other one.
  static std::string MonthText(bool isJulyCalendar);

  const engine::IReadOnlyReactiveProperty<bool>& IsJulyCalendar() const { return _isJulyCalendar; }

  void OnStart() override;

 private:
  story::AdvEngineComponent* Engine();
  void ShowMonth(bool isJulyCalendar);

  engine::Handle<story::AdvEngineComponent> engine_;
  engine::Handle<engine::Image> _imageJuly;
  engine::Handle<engine::Image> _imageAugust;
  engine::Handle<engine::Text> _textMonth;
  engine::Handle<engine::Button> _buttonSwitchMonth;
  engine::Handle<engine::Button> _buttonClose;
  engine::ReactiveProperty<bool> _isJulyCalendar{true};
};

// On the header's calendar button: opens the calendar unless one is already there.
class CalendarButton : public engine::Component {
  SN_COMPONENT(CalendarButton)
 public:
  static void DescribeFields(engine::FieldRegistrar<CalendarButton>& r) {
    r.Field("_button", &CalendarButton::_button);
  }

  void OnStart() override;

 private:
  engine::Routine Open();

  engine::Handle<engine::Button> _button;
};

}  // namespace Scripts::UI
