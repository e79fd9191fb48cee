/*
 * Runs a rewarded video as one coroutine and turns its outcome into a jump. DoCommand hands Play
 * to flow_, which ties it to the row's run. Play awaits the video and, unless it was watched,
 * shows the advert error and awaits its answer.
 */
#include "scenario/CustomCommandShowRewardVideo.h"

#include "ads/GameAdManager.h"
#include "dialogs/Dialog.h"
#include "engine/Log.h"
#include "scenario/CommandSupport.h"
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

void CustomCommandShowRewardVideo::DoCommand(story::AdvEngine& engine) { flow_.Start(*this, Play(engine), kTag); }

engine::Routine CustomCommandShowRewardVideo::Play(story::AdvEngine& engine) {
  story::SystemUi* ui = story::SystemUi::Find();
  // Kept as a handle because the layer may go while the video plays; it is looked at again only
  // after the wait.
  engine::Handle<engine::SceneObject> transform(ui ? &ui->DialogParent() : nullptr);

  // With adverts removed the video counts as watched at once, inside DoCommand.
  if (GameAdManager* ads = GameAdManager::Instance()) {
    if (co_await ads->ShowVideo() == VideoOutcome::Watched) {
      Jump(engine, _yesJumpLabel);
      co_return;
    }
  } else {
    engine::Log::Error(kTag, Row().Where() + ": no advert manager; taken as a failed video");
  }

  engine::SceneObject* parent = transform.Get();
  if (!parent) {
    engine::Log::Error(kTag, Row().Where() + ": no system UI layer for the advert error");
    // With no dialog there is no answer to wait for, and ending without a jump would leave the
    // story held.
    Jump(engine, _noJumpLabel);
    co_return;
  }
  auto error = co_await Dialog::Show(*parent, Dialog::Setting::Type::ErrorFaildLoadingAd).ClosingWith(RunScope());
  // A dialog that did not come up counts as closed; the test comes first so that Answer() is not
  // called on null.
  if (!error || co_await error->Answer() == dialogs::DialogAnswer::No) Jump(engine, _noJumpLabel);
}

void CustomCommandShowRewardVideo::Jump(story::AdvEngine& engine, const std::string& label) {
  flow_.Jump(*this, engine, label, kTag);
}

}  // namespace ADV
