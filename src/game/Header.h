#pragma once
// The header bar of the hub and story screens: coins, the stamina icons and timer, the story day
// and weekday, and the stamina recovery button. It shows what the economy clock publishes and
// keeps no state of its own; the system-UI layer and the scenario commands show and hide it
// through its scene object, and it follows the published values also while hidden.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/UI.h"
#include "game/GameManager.h"

namespace story {
class AdvEngineComponent;
}

class Header : public engine::Component {
  SN_COMPONENT(Header)
 public:
  // The economy clock's labels: a label's position is its slot in _spriteWeeks.
  static constexpr const auto& StringWeeks = Others::GameManager::StringWeeks;
  static constexpr engine::Color kIconOn{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr engine::Color kIconOff{0.5f, 0.5f, 0.5f, 1.0f};

  static void DescribeFields(engine::FieldRegistrar<Header>& r);

  // Coins as the bar shows them: groups of three digits split by ",", and nothing for 0.
  static std::string FormatMoney(int money);

  // The weekday image for a label (nullptr for a label that is not one of StringWeeks, or a slot
  // the scene left empty).
  engine::Image* SpriteWeek(std::string_view week) const;

  void OnStart() override;

 private:
  story::AdvEngineComponent* ScenarioEngine() const;
  void ShowMoney(int money);
  void ShowStamina(int stamina);
  void ShowWeekly(const std::string& label);
  void OfferRecovery();
  engine::Routine Recovery(bool full);

  mutable engine::Handle<story::AdvEngineComponent> engine_;
  engine::Handle<engine::Text> _textMoney;
  engine::Handle<engine::Text> _textStaminaTime;
  // One icon per stamina point, in order.
  std::vector<engine::Handle<engine::Image>> _imagesStaminaIcon;
  // The weekday pictures, in the order of StringWeeks.
  std::vector<engine::Handle<engine::Image>> _spriteWeeks;
  engine::Handle<engine::Image> _imageWeekly;
  engine::Handle<engine::Text> _textDay;
  // Parts of the bar that other components drive.
  engine::Handle<engine::Text> _textLimitDay;
  engine::Handle<engine::Button> _buttonCalendar;
  engine::Handle<engine::Button> _buttonRecovery;
};
