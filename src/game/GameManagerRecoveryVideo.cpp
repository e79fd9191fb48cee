#include <memory>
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

constexpr const char* kTag = "[GameManager]";

// The advert error; onError runs when the player closes it. Without a UI layer to show it on,
// the caller still hears of the failure at once.
void ShowVideoError(std::function<void()> onError) {
  story::SystemUi* ui = story::SystemUi::Find();
  if (!ui) {
    engine::Log::Error(std::string(kTag) + "no system UI layer for the advert error");
    if (onError) onError();
    return;
  }
  auto delivered = std::make_shared<bool>(false);
  Dialog::ShowAsObservable(ui->DialogParent(), Dialog::Setting::Type::ErrorFaildLoadingAd)
      .Subscribe(
          [onError, delivered](Dialog* const& dialog) {
            *delivered = true;
            std::move(dialog->OnClickNoAsObservable().Subscribe([onError](const engine::Unit&) {
              if (onError) onError();
            })).AddTo(*dialog);
          },
          [onError, delivered] {
            if (*delivered) return;
            engine::Log::Error(std::string(kTag) + "the advert error could not be shown");
            if (onError) onError();
          })
      .Forget();
}

}  // namespace

void GameManager::ShowRecoveryVideo(std::function<void()> onComplete, std::function<void()> onError) {
  GameManager* self = Instance();
  GameAdManager* ads = self ? GameAdManager::Instance() : nullptr;
  if (!ads) {
    // Nothing can be paid; a caller waiting for an answer hears of a failure.
    engine::Log::Error(std::string(kTag) + "no economy clock or advert manager; no recovery video");
    if (onError) onError();
    return;
  }
  engine::Handle<GameManager> clock(self);
  ads->ShowVideo(
      [clock, onComplete = std::move(onComplete)] {
        if (GameManager* gm = clock.Get())
          gm->PayRecoveryVideo();
        else
          engine::Log::Error(std::string(kTag) + "the economy clock has gone; the watched video pays nothing");
        if (onComplete) onComplete();
      },
      [onError = std::move(onError)] { ShowVideoError(onError); });
}

void GameManager::PayRecoveryVideo() {
  story::ParameterStore* params = FindEngine().params;
  if (!params) {
    engine::Log::Error(std::string(kTag) + "no scenario engine; the watched video pays nothing");
    return;
  }
  // The stored value: the published one may be a poll behind.
  const int stamina = params->GetInt("Stamina");
  params->SetInt("Stamina", stamina > MaxStamina - RecoverStamina ? MaxStamina : stamina + RecoverStamina);
  const engine::IClock* clock = GetEngine().Services().clock;
  const engine::DateTime now = clock ? clock->Now() : engine::DateTime::MinValue();
  params->SetString("StaminaRecoverVideoTime", now.ToText());
}

}  // namespace Others
