#include "scenario/CustomCommandShowRewardVideo.h"

#include <memory>

#include "ads/GameAdManager.h"
#include "dialogs/Dialog.h"
#include "engine/Log.h"
#include "story/AdvEngine.h"
#include "story/Scenario.h"
#include "story/SystemUi.h"

namespace ADV {

namespace {
constexpr const char* kTag = "CustomCommandShowRewardVideo";
}

CustomCommandShowRewardVideo::CustomCommandShowRewardVideo(const story::ScenarioRow& row)
    : CommandBase(row),
      _tag(row.ReadString("Arg1", "Default")),
      _yesJumpLabel(row.ReadLabel("Arg2")),
      _noJumpLabel(row.ReadLabel("Arg3")) {}

std::vector<std::string> CustomCommandShowRewardVideo::GetExtraStepIds(const story::CommandBase*) const {
  return detail::WaitCustomSteps();
}

std::vector<std::string> CustomCommandShowRewardVideo::GetJumpLabels() const { return {_yesJumpLabel, _noJumpLabel}; }

void CustomCommandShowRewardVideo::DoCommand(story::AdvEngine& engine) {
  story::SystemUi* ui = story::SystemUi::Find();
  engine::Handle<engine::SceneObject> transform(ui ? &ui->DialogParent() : nullptr);
  story::AdvEngine* target = &engine;

  auto failed = [this, target, transform, life = life_.Watch()] {
    if (life.expired()) return;
    engine::SceneObject* parent = transform.Get();
    if (!parent) {
      engine::Log::Error(std::string("[") + kTag + "]" + Row().Where() + ": no system UI layer for the advert error");
      Jump(*target, _noJumpLabel);
      return;
    }
    auto delivered = std::make_shared<bool>(false);
    Dialog::ShowAsObservable(*parent, Dialog::Setting::Type::ErrorFaildLoadingAd)
        .Subscribe(
            [this, target, delivered, life](Dialog* const& dialog) {
              *delivered = true;
              if (life.expired()) return;
              std::move(dialog->OnClickNoAsObservable().Subscribe([this, target, life](const engine::Unit&) {
                if (!life.expired()) Jump(*target, _noJumpLabel);
              })).AddTo(*dialog);
            },
            [this, target, delivered, life] {
              if (!*delivered && !life.expired()) Jump(*target, _noJumpLabel);
            })
        .Forget();
  };

  GameAdManager* ads = GameAdManager::Instance();
  if (!ads) {
    engine::Log::Error(std::string("[") + kTag + "]" + Row().Where() + ": no advert manager; taken as a failed video");
    failed();
    return;
  }
  running_ = true;
  // With adverts removed the success comes inside this call.
  ads->ShowVideo(
      [this, target, life = life_.Watch()] {
        if (!life.expired()) Jump(*target, _yesJumpLabel);
      },
      failed);
  running_ = false;
}

void CustomCommandShowRewardVideo::Jump(story::AdvEngine& engine, const std::string& label) {
  if (label.empty() && running_) {
    // A raise inside the run is undone before the wait starts; the end of the frame comes after.
    detail::RaiseAtEndOfFrame(engine, life_.Watch(), kTag);
    return;
  }
  engine.RaiseCustomTrigger();
  if (!label.empty()) engine.JumpScenario(label);
}

}  // namespace ADV
