/*
 * Gates a story row on stamina. Check either releases the row or awaits an offer, which OfferFlow
 * runs as a separate routine and answers through a shared operation: dialog first, then video. The
 * outcome decides between release, jump and a repeated offer. Repeated offers run under
 * leftOnScreen_ instead of the row's run, because the story has moved on by then.
 */
#include "scenario/CustomCommandCheckStamina.h"

#include "ads/GameAdManager.h"
#include "dialogs/Dialog.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/GameManager.h"
#include "scenario/CommandSupport.h"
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

void CustomCommandCheckStamina::DoCommand(story::AdvEngine& engine) { flow_.Start(*this, Check(engine), kTag); }

engine::Routine CustomCommandCheckStamina::Check(story::AdvEngine& engine) {
  if (HasEnough(engine)) {
    flow_.Release(*this, engine, kTag);
    co_return;
  }
  // This first offer belongs to the row's run, unlike the repeated ones.
  switch (co_await MakeOffer(RunScope())) {
    case Offer::Declined: flow_.Jump(*this, engine, _jumpLabel, kTag); break;
    case Offer::Watched: engine.RaiseCustomTrigger(); break;  // whatever the stamina is now
    case Offer::Failed:
      // The check runs again and the story goes on at the same moment; an offer made again
      // outlives this run.
      if (engine::Engine* game = detail::GameEngine(kTag)) game->StartRoutine(leftOnScreen_, OfferAgain(engine));
      // Raised whether or not the repeat could be started, so a failed video does not hold the
      // story.
      engine.RaiseCustomTrigger();
      break;
    // Nothing is raised or jumped for a dialog closed without an answer.
    case Offer::Unanswered: break;
  }
}

engine::Routine CustomCommandCheckStamina::OfferAgain(story::AdvEngine& engine) {
  // Tested before every repeat, so stamina gained elsewhere in the meantime ends the offers
  // without another dialog.
  while (!HasEnough(engine)) {
    const Offer offer = co_await MakeOffer(leftOnScreen_);
    // The story has gone on already: only a decline that leads somewhere still moves it, and a
    // watched video pays without releasing whatever row holds the story now.
    if (offer == Offer::Declined && !_jumpLabel.empty()) {
      engine.RaiseCustomTrigger();
      engine.JumpScenario(_jumpLabel);
    }
    // Only a failed video loops; a decline without a label ends the offers and leaves the story
    // where it is.
    if (offer != Offer::Failed) co_return;
  }
}

engine::AsyncOperation<CustomCommandCheckStamina::Offer> CustomCommandCheckStamina::MakeOffer(
    engine::OwnerScope& owner) {
  engine::AsyncOperation<Offer> result;
  // The routine gets its own copy of the operation, and completing that copy is what wakes the
  // caller awaiting the one returned here.
  if (engine::Engine* game = detail::GameEngine(kTag)) game->StartRoutine(owner, OfferFlow(owner, result));
  return result;
}

engine::Routine CustomCommandCheckStamina::OfferFlow(engine::OwnerScope& owner, engine::AsyncOperation<Offer> result) {
  story::SystemUi* ui = story::SystemUi::Find();
  if (!ui) {
    engine::Log::Error(kTag, Row().Where() +
                       ": no system UI layer to offer stamina on; taken as declined");
    result.Complete(Offer::Declined);
    co_return;
  }
  auto dialog = co_await Dialog::Show(ui->DialogParent(), Dialog::Setting::Type::StaminaRecover).ClosingWith(owner);
  if (!dialog) {
    engine::Log::Error(kTag, Row().Where() +
                       ": the stamina dialog could not be shown; taken as declined");
    result.Complete(Offer::Declined);
    co_return;
  }
  switch (co_await dialog->Answer()) {
    case dialogs::DialogAnswer::No: result.Complete(Offer::Declined); co_return;
    case dialogs::DialogAnswer::Closed: result.Complete(Offer::Unanswered); co_return;
    case dialogs::DialogAnswer::Yes: break;
  }
  // Every outcome other than Watched counts as Failed and so leads to another offer.
  const VideoOutcome video = co_await Others::GameManager::ShowRecoveryVideo(owner);
  result.Complete(video == VideoOutcome::Watched ? Offer::Watched : Offer::Failed);
}

bool CustomCommandCheckStamina::HasEnough(story::AdvEngine& engine) const {
  const auto stored = engine.Param().TryGet("Stamina");
  if (!stored || !stored->IsInt())
    engine::Log::Error(kTag, Row().Where() +
                       ": \"Stamina\" is not an integer parameter; read as 0");
  const int stamina = stored && stored->IsInt() ? stored->AsInt() : 0;
  // Equality is enough: 5 stored passes an Arg1 of 5, and 4 does not. A missing parameter, read as
  // 0, still passes the default Arg1 of 0, though the error is logged.
  return stamina >= _useStamina;
}

}  // namespace ADV
