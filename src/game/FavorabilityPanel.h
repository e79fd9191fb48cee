#pragma once
// Favorability: a button that turns on once the player has named the heroine and, after a
// confirmation and an interstitial advert, opens a panel with the points ("Sorena_Love")
// beside the heroine in her current looks.
#include <string>
#include <string_view>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/UI.h"
#include "game/AvatarView.h"

namespace story {
class AdvEngineComponent;
}

namespace Scripts::UI {

class FavorabilityPanel : public engine::Component {
  SN_COMPONENT(FavorabilityPanel)
 public:
  static constexpr std::string_view TemplatePath = "Prefabs/FavorabilityPanel";

  static void DescribeFields(engine::FieldRegistrar<FavorabilityPanel>& r);

  // The points and the heroine as they are now.
  void Show();

  void OnStart() override;

 private:
  story::AdvEngineComponent* Engine();

  engine::Handle<story::AdvEngineComponent> engine_;
  engine::Handle<engine::Text> _textFeelingPoint;
  engine::Handle<engine::Text> _textFeelingEvent;  // scene data's own text
  engine::Handle<ADV::AvatarView> _character;
  engine::Handle<engine::Button> _buttonClose;
};

// The animator on the button's own object has the bool "IsOn" and the trigger "Switch".
class FavorabilltyButton : public engine::Component {
  SN_COMPONENT(FavorabilltyButton)
 public:
  // The heroine's name until the player enters one.
  static constexpr std::string_view Player = "プレイヤー";
  static constexpr double kPollSeconds = 0.1;

  static void DescribeFields(engine::FieldRegistrar<FavorabilltyButton>& r);

  void OnStart() override;

 private:
  story::AdvEngineComponent* Engine();
  bool CanPoll();
  void Poll();
  engine::Routine Confirm();

  engine::Handle<story::AdvEngineComponent> engine_;
  engine::Handle<engine::Button> _button;
  engine::Handle<engine::Animator> _animator;
};

}  // namespace Scripts::UI
