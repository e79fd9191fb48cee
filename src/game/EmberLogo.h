#pragma once
// The splash logo: watches its animation every tenth of a second and hides its object once the
// animation has played through, so what lies beneath (the title) shows.
#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/OwnerScope.h"

namespace engine {
class Animator;
}

namespace ADV {

class EmberLogo : public engine::Component {
  SN_COMPONENT(EmberLogo)
 public:
  static constexpr double kPollSeconds = 0.1;

  static void DescribeFields(engine::FieldRegistrar<EmberLogo>& r);

  // Only marks the logo as playing.
  void Play() { IsPlaying = true; }

  bool IsPlaying = false;

  void OnCreate() override;

 private:
  void Check();

  engine::Handle<engine::Animator> _logoAnimator;
  engine::WorkHandle poll_;
};

}  // namespace ADV
