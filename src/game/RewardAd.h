#pragma once
// The rewarded video the title and the hub offer: the outcome to await, and on a failure the
// advert error shown under the screen that asked, with nothing else following.
#include "engine/OwnerScope.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"

enum class VideoOutcome;  // ads/GameAdManager.h

namespace RewardAd {

// The error dialog belongs to `owner`'s work.
engine::AsyncOperation<VideoOutcome> Show(engine::SceneObject& errorParent, engine::OwnerScope& owner);

}  // namespace RewardAd
