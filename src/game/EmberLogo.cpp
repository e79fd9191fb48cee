#include "game/EmberLogo.h"

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace ADV {

void EmberLogo::DescribeFields(engine::FieldRegistrar<EmberLogo>& r) {
  r.Field("_logoAnimator", &EmberLogo::_logoAnimator);
}

void EmberLogo::OnCreate() {
  IsPlaying = true;
  poll_ = GetEngine().AddRepeatingTimer(Scope(), kPollSeconds, [this] { Check(); });
}

void EmberLogo::Check() {
  // Without an animation there is nothing to wait for: the logo must not cover the game for good.
  if (!_logoAnimator) engine::Log::Warning("EmberLogo", "no logo animation; the logo is hidden");
  else if (_logoAnimator->GetCurrentNormalizedTime() < 1.0) return;
  IsPlaying = false;
  poll_.Cancel();
  Owner().SetActive(false);
}

}  // namespace ADV
