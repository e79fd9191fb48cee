#pragma once
// The eye-blink behaviour base: after a random interval the blink routine runs; when it calls
// its completion, a double blink may follow after a short delay, and then the next interval is
// drawn. Each StartWaiting begins one more such chain; stopping this component's routines
// ends them all.
#include <functional>
#include <memory>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "story/RandomSource.h"

namespace story {

class EyeBlinkBase : public engine::Component {
 public:
  // Seconds between blinks, drawn uniformly.
  double IntervalMin() const { return intervalMin_; }
  double IntervalMax() const { return intervalMax_; }
  void SetInterval(double min, double max);
  // Chance of a second blink right after one, and the pause before it.
  double DoubleBlinkChance() const { return doubleChance_; }
  void SetDoubleBlinkChance(double chance);
  double DoubleBlinkDelay() const { return doubleDelay_; }
  void SetDoubleBlinkDelay(double seconds) { doubleDelay_ = seconds > 0 ? seconds : 0; }

  void SetRandomSource(std::shared_ptr<RandomSource> source) { random_ = std::move(source); }

  // Draws a wait, then runs the blink routine with OnEndEyeBlink as its completion.
  void StartWaiting();
  // After a blink: maybe a double blink (then StartWaiting), otherwise StartWaiting.
  void OnEndEyeBlink();

  // Starts waiting at once; derived behaviours may start differently.
  void OnStart() override { StartWaiting(); }

 protected:
  // One blink; calls onComplete when the chain should go on.
  virtual engine::Routine CoEyeBlink(std::function<void()> onComplete);

 private:
  engine::Routine WaitThenBlink(double seconds, bool thenWait);
  RandomSource& Random();

  double intervalMin_ = 2.0;
  double intervalMax_ = 6.0;
  double doubleChance_ = 0.2;
  double doubleDelay_ = 0.01;
  std::shared_ptr<RandomSource> random_;
};

}  // namespace story
