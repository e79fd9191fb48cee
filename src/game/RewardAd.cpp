/*
 * Starts a rewarded video and attaches the error dialog to its outcome before handing that outcome
 * to the caller.
 */
#include "game/RewardAd.h"

#include "ads/GameAdManager.h"
#include "dialogs/Dialog.h"
#include "engine/Log.h"

namespace RewardAd {

engine::AsyncOperation<VideoOutcome> Show(engine::SceneObject& errorParent, engine::OwnerScope& owner) {
  GameAdManager* ads = GameAdManager::Instance();
  engine::AsyncOperation<VideoOutcome> outcome;
  if (ads) {
    outcome = ads->ShowVideo();
  } else {
    engine::Log::Error("RewardAd", "no advert manager; no video");
    // Completed at once, so a caller awaiting the outcome goes on with a failure instead of
    // waiting.
    outcome.Complete(VideoOutcome::Failed);
  }
  // Held by handle because the screen may be gone when the result arrives; then no dialog is
  // shown.
  engine::Handle<engine::SceneObject> parent(&errorParent);
  outcome.OnResult(owner.Guard([parent, &owner](const VideoOutcome& result) {
    engine::SceneObject* under = parent.Get();
    if (result == VideoOutcome::Watched || !under) return;
    // Only the message; whoever asked for the video hears the failure and stops.
    owner.Add(Dialog::ShowAsObservable(*under, Dialog::Setting::Type::ErrorFaildLoadingAd)
                  .Subscribe([](Dialog* const&) {}));
  }));
  return outcome;
}

}  // namespace RewardAd
