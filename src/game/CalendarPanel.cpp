/*
 * Runs the calendar from one boolean: the switch button flips it, and the subscription redraws
 * both pages and the label from it, so the click handler never touches the images itself. The
 * button component loads the panel's template asynchronously and creates the panel, which destroys
 * its own object on close.
 */
#include "game/CalendarPanel.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/UiPanel.h"
#include "story/AdvEngineComponent.h"

namespace Scripts::UI {

void CalendarPanel::DescribeFields(engine::FieldRegistrar<CalendarPanel>& r) {
  r.Field("_imageJuly", &CalendarPanel::_imageJuly)
      .Field("_imageAugust", &CalendarPanel::_imageAugust)
      .Field("_textMonth", &CalendarPanel::_textMonth)
      .Field("_buttonSwitchMonth", &CalendarPanel::_buttonSwitchMonth)
      .Field("_buttonClose", &CalendarPanel::_buttonClose);
}

std::string CalendarPanel::MonthText(bool isJulyCalendar) {
  return std::string("前往") + (isJulyCalendar ? "８" : "７") + "月的日历";
}

story::AdvEngineComponent* CalendarPanel::Engine() {
  if (!engine_) engine_ = engine::Handle<story::AdvEngineComponent>(story::AdvEngineComponent::Find());
  return engine_.Get();
}

void CalendarPanel::OnStart() {
  engine::OnClicks(*this, _buttonSwitchMonth, [this] { _isJulyCalendar.SetValue(!_isJulyCalendar.Value()); });
  engine::OnClicks(*this, _buttonClose, [this] { Owner().Destroy(); });
  story::AdvEngineComponent* adv = Engine();
  if (!adv) engine::Log::Error("CalendarPanel", "no scenario engine; the calendar opens on August");
  // Set before the subscription below, which hands over the current value at once, so the first
  // draw already shows the right month. A "Month" other than 7 opens August, and so does a missing
  // engine, because the && then gives false.
  _isJulyCalendar.SetValueAndForceNotify(adv && adv->Params().GetInt("Month") == 7);
  Own(_isJulyCalendar.Subscribe([this](const bool& july) { ShowMonth(july); }));
}

void CalendarPanel::ShowMonth(bool isJulyCalendar) {
  if (engine::Image* july = _imageJuly.Get()) july->Owner().SetActive(isJulyCalendar);
  if (engine::Image* august = _imageAugust.Get()) august->Owner().SetActive(!isJulyCalendar);
  if (engine::Text* text = _textMonth.Get()) text->SetText(MonthText(isJulyCalendar));
}

void CalendarButton::OnStart() {
  engine::OnClicks(*this, _button, [this] {
    // Only a panel already created counts: presses while one loads each create their own.
    if (GetEngine().FindComponentOfType<CalendarPanel>(engine::Inactive::Include)) return;
    GetEngine().StartRoutine(Scope(), Open());
  });
}

engine::Routine CalendarButton::Open() {
  engine::Resources* resources = engine::Resources::Of(GetEngine());
  if (!resources) co_return;
  // The routine is suspended here until the template is loaded; during this wait the check in the
  // click handler still finds no panel.
  const engine::TemplatePtr templ = co_await resources->LoadAsync(CalendarPanel::TemplatePath);
  UiPanel::Create(GetEngine(), templ, "CalendarButton");
}

}  // namespace Scripts::UI
