#include "game/Header.h"

#include <algorithm>
#include <string>

#include "dialogs/Dialog.h"
#include "engine/Log.h"
#include "game/GameManager.h"
#include "game/NumberText.h"
#include "story/AdvEngineComponent.h"
#include "story/SystemUi.h"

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

std::string Header::FormatMoney(int money) { return money == 0 ? std::string() : GroupedDigits(money); }

engine::Image* Header::SpriteWeek(std::string_view week) const {
  auto it = std::find(StringWeeks.begin(), StringWeeks.end(), week);
  if (it == StringWeeks.end()) return nullptr;
  const auto slot = static_cast<size_t>(it - StringWeeks.begin());
  return slot < _spriteWeeks.size() ? _spriteWeeks[slot].Get() : nullptr;
}

story::AdvEngineComponent* Header::ScenarioEngine() const {
  // Looked up again when the cached one has been destroyed (a new story scene).
  if (!engine_) engine_ = engine::Handle<story::AdvEngineComponent>(story::AdvEngineComponent::Find());
  return engine_.Get();
}

void Header::OnStart() {
  if (engine::Button* recovery = _buttonRecovery.Get())
    Own(recovery->OnClickAsObservable().Subscribe([this](const engine::Unit&) { OfferRecovery(); }));
  // Below 0 is the value before the clock's first poll: nothing to show yet.
  Own(Others::GameManager::MoneyProperty().Subscribe([this](const int& money) {
    if (money >= 0) ShowMoney(money);
  }));
  Own(Others::GameManager::StaminaProperty().Subscribe([this](const int& stamina) {
    if (stamina >= 0) ShowStamina(stamina);
  }));
  Own(Others::GameManager::WeeklyProperty().Subscribe([this](const std::string& label) { ShowWeekly(label); }));
  // After the stamina handler: at full stamina the timer text stops changing, so "MAX" stays.
  Own(Others::GameManager::StaminaTimerProperty().Subscribe([this](const std::string& text) {
    if (engine::Text* timer = _textStaminaTime.Get()) timer->SetText(text);
  }));
}

void Header::ShowMoney(int money) {
  if (money > Others::GameManager::MaxMoney) {
    money = Others::GameManager::MaxMoney;
    if (story::AdvEngineComponent* adv = ScenarioEngine())
      adv->Params().SetInt("Money", money);
    else
      engine::Log::Warning("Header", "no scenario engine; \"Money\" above the cap is not written back");
  }
  if (engine::Text* text = _textMoney.Get()) text->SetText(FormatMoney(money));
}

void Header::ShowStamina(int stamina) {
  if (stamina == Others::GameManager::MaxStamina)
    if (engine::Text* timer = _textStaminaTime.Get()) timer->SetText("MAX");
  for (size_t i = 0; i < _imagesStaminaIcon.size(); ++i)
    if (engine::Image* icon = _imagesStaminaIcon[i].Get())
      icon->SetColor(static_cast<int>(i) < stamina ? kIconOn : kIconOff);
}

void Header::ShowWeekly(const std::string& label) {
  // The day number follows the weekday: a new "Day" alone waits for the next weekday change.
  if (engine::Text* day = _textDay.Get()) {
    story::AdvEngineComponent* adv = ScenarioEngine();
    day->SetText(adv ? std::to_string(adv->Params().GetInt("Day")) : std::string());
  }
  // Only the empty label before the clock's first poll is not a weekday; the image stays.
  engine::Image* week = SpriteWeek(label);
  if (!week) return;
  if (engine::Image* shown = _imageWeekly.Get()) shown->SetSprite(week->GetSprite());
}

void Header::OfferRecovery() {
  const bool full = Others::GameManager::StaminaProperty().Value() == Others::GameManager::MaxStamina;
  // The bar's own work: it ends with the bar.
  GetEngine().StartRoutine(Scope(), Recovery(full));
}

engine::Routine Header::Recovery(bool full) {
  story::SystemUi* ui = story::SystemUi::Find();
  if (!ui) {
    engine::Log::Error("Header", "no system UI layer for the stamina dialog");
    co_return;
  }
  using Type = Dialog::Setting::Type;
  auto dialog = co_await Dialog::Show(ui->DialogParent(), full ? Type::StaminaMax : Type::StaminaRecover);
  // At full stamina only a close button: nothing follows.
  if (!dialog || full) co_return;
  if (co_await dialog->Answer() == dialogs::DialogAnswer::Yes) Others::GameManager::ShowRecoveryVideo();
}
