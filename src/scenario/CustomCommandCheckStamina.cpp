#include "scenario/CustomCommandCheckStamina.h"

#include <memory>

#include "dialogs/Dialog.h"
#include "engine/Log.h"
#include "game/GameManager.h"
#include "story/AdvEngine.h"
#include "story/Scenario.h"
#include "story/SystemUi.h"

namespace ADV {

namespace {
constexpr const char* kTag = "CustomCommandCheckStamina";
}

CustomCommandCheckStamina::CustomCommandCheckStamina(const story::ScenarioRow& row)
    : CommandBase(row), _useStamina(row.ReadInt("Arg1", 0)), _jumpLabel(row.ReadLabel("Arg3")) {}

std::vector<std::string> CustomCommandCheckStamina::GetExtraStepIds(const story::CommandBase*) const {
  return detail::WaitCustomSteps();
}

void CustomCommandCheckStamina::DoCommand(story::AdvEngine& engine) { Check(engine, Release::AtEndOfFrame); }

void CustomCommandCheckStamina::Check(story::AdvEngine& engine, Release release) {
  const auto stored = engine.Param().TryGet("Stamina");
  if (!stored || !stored->IsInt())
    engine::Log::Error(std::string("[") + kTag + "]" + Row().Where() +
                       ": \"Stamina\" is not an integer parameter; read as 0");
  const int stamina = stored && stored->IsInt() ? stored->AsInt() : 0;
  if (stamina >= _useStamina) {
    if (release == Release::AtEndOfFrame) detail::RaiseAtEndOfFrame(engine, life_.Watch(), kTag);
    return;
  }

  story::SystemUi* ui = story::SystemUi::Find();
  if (!ui) {
    engine::Log::Error(std::string("[") + kTag + "]" + Row().Where() +
                       ": no system UI layer to offer stamina on; taken as declined");
    Decline(engine, release);
    return;
  }
  story::AdvEngine* target = &engine;
  auto delivered = std::make_shared<bool>(false);
  Dialog::ShowAsObservable(ui->DialogParent(), Dialog::Setting::Type::StaminaRecover)
      .Subscribe([this, target, delivered, life = life_.Watch()](Dialog* const& dialog) {
        *delivered = true;
        if (life.expired()) return;
        std::move(dialog->OnClickNoAsObservable().Subscribe([this, target, life](const engine::Unit&) {
          if (!life.expired()) Decline(*target, Release::ByCaller);
        })).AddTo(*dialog);
        std::move(dialog->OnClickYesAsObservable().Subscribe([this, target, life](const engine::Unit&) {
          if (life.expired()) return;
          Others::GameManager::ShowRecoveryVideo(
              [target, life] {
                if (!life.expired()) target->RaiseCustomTrigger();
              },
              [this, target, life] {
                if (life.expired()) return;
                // The story goes on even when the check asks again; the trigger raised here does
                // that, so a check that now passes must not raise a second time later.
                Check(*target, Release::ByCaller);
                target->RaiseCustomTrigger();
              });
        })).AddTo(*dialog);
      },
      [this, target, delivered, release, life = life_.Watch()] {
        if (*delivered || life.expired()) return;
        engine::Log::Error(std::string("[") + kTag + "]" + Row().Where() +
                           ": the stamina dialog could not be shown; taken as declined");
        Decline(*target, release);
      })
      .Forget();
}

void CustomCommandCheckStamina::Decline(story::AdvEngine& engine, Release release) {
  if (_jumpLabel.empty()) {
    // No label: the story goes on after the row.
    if (release == Release::AtEndOfFrame)
      detail::RaiseAtEndOfFrame(engine, life_.Watch(), kTag);
    else
      engine.RaiseCustomTrigger();
    return;
  }
  engine.RaiseCustomTrigger();
  engine.JumpScenario(_jumpLabel);
}

}  // namespace ADV
