/*
 * Restores stamina in return for a watched advert. Both ShowRecoveryVideo overloads check the
 * managers first, then start the RecoveryVideo routine, which waits for the advert and either pays
 * through the economy clock or tries to show an error dialog. One overload hands the outcome back
 * as an operation to await, the other through callbacks. Payment only writes story parameters; a
 * later poll of the clock reads them and publishes the new stamina.
 */
#include <functional>
#include <string>
#include <utility>

#include "ads/GameAdManager.h"
#include "dialogs/Dialog.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/GameManager.h"
#include "story/ParameterStore.h"
#include "story/SystemUi.h"

namespace Others {
namespace {
constexpr engine::Logger kLog{"GameManager"};
}  // namespace

bool GameManager::CanShowRecoveryVideo() {
  if (Instance() && GameAdManager::Instance()) return true;
  // Nothing can be paid; a caller waiting for an answer hears of a failure.
  kLog.Error("no economy clock or advert manager; no recovery video");
  return false;
}

// Takes a handle, not a pointer, because the clock can be destroyed while the advert runs. Start
// it only after CanShowRecoveryVideo has passed, since the advert manager is used here without a
// check.
engine::Routine GameManager::RecoveryVideo(engine::Handle<GameManager> clock,
                                           std::function<void(VideoOutcome)> report) {
  const VideoOutcome outcome = co_await GameAdManager::Instance()->ShowVideo();
  if (outcome == VideoOutcome::Watched) {
    if (GameManager* gm = clock.Get())
      gm->PayRecoveryVideo();
    else
      kLog.Error("the economy clock has gone; the watched video pays nothing");
    // Reported even if nothing was paid: the outcome tells of the advert, not of the stamina.
    report(VideoOutcome::Watched);
    co_return;
  }
  story::SystemUi* ui = story::SystemUi::Find();
  if (!ui) {
    // The caller still hears of the failure at once.
    kLog.Error("no system UI layer for the advert error");
    report(VideoOutcome::Failed);
    co_return;
  }
  auto error = co_await Dialog::Show(ui->DialogParent(), Dialog::Setting::Type::ErrorFaildLoadingAd);
  if (!error) {
    kLog.Error("the advert error could not be shown");
    report(VideoOutcome::Failed);
    co_return;
  }
  // Only its Close reports; a dialog taken away otherwise reports nothing.
  if (co_await error->Answer() == dialogs::DialogAnswer::No) report(VideoOutcome::Failed);
}

engine::AsyncOperation<VideoOutcome> GameManager::ShowRecoveryVideo(engine::OwnerScope& owner) {
  engine::AsyncOperation<VideoOutcome> outcome;
  if (!CanShowRecoveryVideo()) {
    outcome.Complete(VideoOutcome::Failed);
    return outcome;
  }
  GameManager* self = Instance();
  self->GetEngine().StartRoutine(
      owner, RecoveryVideo(engine::Handle<GameManager>(self), [outcome](VideoOutcome o) { outcome.Complete(o); }));
  return outcome;
}

void GameManager::ShowRecoveryVideo(std::function<void()> onComplete, std::function<void()> onError) {
  if (!CanShowRecoveryVideo()) {
    if (onError) onError();
    return;
  }
  // Without a caller to own it, the flow belongs to the economy clock.
  GameManager* self = Instance();
  // The routine can outlive the caller, so whatever the callbacks capture must stay valid until
  // then. Either may be empty.
  auto report = [onComplete = std::move(onComplete), onError = std::move(onError)](VideoOutcome outcome) {
    const auto& then = outcome == VideoOutcome::Watched ? onComplete : onError;
    if (then) then();
  };
  self->GetEngine().StartRoutine(self->Scope(), RecoveryVideo(engine::Handle<GameManager>(self), std::move(report)));
}

void GameManager::PayRecoveryVideo() {
  story::ParameterStore* params = FindEngine().params;
  if (!params) {
    kLog.Error("no scenario engine; the watched video pays nothing");
    return;
  }
  // The stored value: the published one may be a poll behind.
  const int stamina = params->GetInt("Stamina");
  // Comparing with the cap minus the gain keeps the sum from overflowing. If the cap were 5 and
  // the gain 3, a stored 4 would exceed 2 and become 5, while 1 would become 4.
  params->SetInt("Stamina", stamina > MaxStamina - RecoverStamina ? MaxStamina : stamina + RecoverStamina);
  const engine::IClock* clock = GetEngine().Services().clock;
  const engine::DateTime now = clock ? clock->Now() : engine::DateTime::MinValue();
  params->SetString("StaminaRecoverVideoTime", now.ToText());
}

}  // namespace Others
