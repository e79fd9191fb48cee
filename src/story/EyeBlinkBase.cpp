/*
 * Blinks run as a chain of routines: WaitThenBlink sleeps, then starts CoEyeBlink, whose
 * completion begins either a full wait or, by chance, a short one before a second blink.
 */
#include "story/EyeBlinkBase.h"

#include <cmath>

namespace story {

void EyeBlinkBase::SetInterval(double min, double max) {
  // The minimum is settled first because the maximum is held to it: SetInterval(5, 3) gives 5 to
  // 5.
  intervalMin_ = std::isfinite(min) && min > 0 ? min : 0;
  intervalMax_ = std::isfinite(max) && max > intervalMin_ ? max : intervalMin_;
}

void EyeBlinkBase::SetDoubleBlinkChance(double chance) {
  doubleChance_ = std::isfinite(chance) ? std::fmin(std::fmax(chance, 0.0), 1.0) : 0.0;
}

RandomSource& EyeBlinkBase::Random() {
  if (!random_) random_ = DefaultRandomSource();
  return *random_;
}

void EyeBlinkBase::StartWaiting() {
  StartRoutine(WaitThenBlink(Random().Range(intervalMin_, intervalMax_), false));
}

void EyeBlinkBase::OnEndEyeBlink() {
  if (Random().Next01() < doubleChance_) {
    StartRoutine(WaitThenBlink(doubleDelay_, true));
  } else {
    StartWaiting();
  }
}

engine::Routine EyeBlinkBase::WaitThenBlink(double seconds, bool doubleBlink) {
  co_await engine::WaitSeconds{seconds};
  // The routines belong to this component and stop with it, so `this` stays valid here.
  if (doubleBlink) {
    // A second blink goes straight to a full wait without another draw, so a chain blinks at most
    // twice in a row.
    StartRoutine(CoEyeBlink([this] { StartWaiting(); }));
  } else {
    StartRoutine(CoEyeBlink([this] { OnEndEyeBlink(); }));
  }
}

engine::Routine EyeBlinkBase::CoEyeBlink(std::function<void()> onComplete) {
  co_await engine::EndOfFrame{};
  if (onComplete) onComplete();
}

}  // namespace story
