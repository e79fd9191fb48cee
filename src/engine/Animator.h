#pragma once
// Animation state machines: a controller describes states, parameters and transitions; an
// animator component plays one controller on one layer and advances in game time, after the
// frame's component updates (so a trigger set in an update is seen in the same frame).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Subscription.h"

namespace engine {

enum class StateLoop { Once, Loop };
enum class AnimatorParameterType { Trigger, Bool, Int };

struct AnimatorState {
  std::string name;
  double length = 1.0;  // seconds at speed 1
  StateLoop loop = StateLoop::Once;
};

enum class ConditionMode { IsTrue, IsFalse, Equals, NotEqual, Greater, Less };

// A test on a bool or integer parameter (IsTrue/IsFalse for bools, the others for integers).
struct AnimatorCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::IsTrue;
  int value = 0;
};

// From a state (an empty `from` means any state) to a state, when its trigger is set (if it names
// one), its condition holds (if it has one) and, with `afterEnd`, once the state has played to its
// end. A transition needs at least one of the three.
struct AnimatorTransition {
  std::string from;
  std::string to;
  std::string trigger;
  std::optional<AnimatorCondition> condition;
  bool afterEnd = false;
};

class AnimatorController {
 public:
  AnimatorController() = default;
  explicit AnimatorController(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }

  // The first state added is the default one until SetDefaultState says otherwise. A length of
  // zero or less is logged and taken as one frame's worth, so the state still ends.
  AnimatorController& AddState(std::string name, double lengthSeconds, StateLoop loop = StateLoop::Once);
  AnimatorController& AddTrigger(std::string name);
  AnimatorController& AddBool(std::string name, bool initial = false);
  AnimatorController& AddInteger(std::string name, int initial = 0);
  // Add states and parameters first: transitions naming unknown ones are logged and left out.
  AnimatorController& AddTransition(AnimatorTransition transition);
  AnimatorController& SetDefaultState(std::string name);

  const AnimatorState* FindState(std::string_view name) const;
  const std::vector<AnimatorState>& States() const { return states_; }
  const std::vector<AnimatorTransition>& Transitions() const { return transitions_; }
  const std::string& DefaultState() const { return defaultState_; }

  struct Parameter {
    AnimatorParameterType type;
    int initial = 0;  // bools as 0 or 1
  };
  const Parameter* FindParameter(std::string_view name) const;
  const std::map<std::string, Parameter, std::less<>>& Parameters() const { return parameters_; }

 private:
  std::string name_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> transitions_;
  std::map<std::string, Parameter, std::less<>> parameters_;
  std::string defaultState_;
};

struct AnimatorStateInfo {
  std::string name;
  double length = 0.0;
  StateLoop loop = StateLoop::Once;
  // Time in the state divided by its length; it keeps growing past 1, for looping states too
  // (the whole part counts the loops).
  double normalizedTime = 0.0;
};

class Animator : public Component {
  SN_COMPONENT(Animator)
 public:
  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> controller);

  // Starts the controller's default state with its parameters at their initial values.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const std::shared_ptr<const AnimatorController>& Controller() const { return controller_; }
  bool HasController() const { return controller_ != nullptr; }

  // A trigger stays set until a transition uses it (or ResetTrigger clears it).
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;

  // Jumps to the state from its start.
  void Play(std::string_view stateName);
  // Empty without a controller.
  const std::string& CurrentStateName() const;
  AnimatorStateInfo GetCurrentAnimatorStateInfo() const;
  // Of the current state on the only layer; 0 without a controller.
  double GetCurrentNormalizedTime() const;

  double Speed() const { return speed_; }
  void SetSpeed(double speed) { speed_ = speed; }

  // Moves the state machine on by game seconds (the frame loop calls it; tests may too).
  void Advance(double seconds);

  void OnEnable() override;
  void OnDisable() override;

 private:
  const AnimatorState* State() const;
  int* FindValue(std::string_view name, AnimatorParameterType type, std::string_view action);
  const int* FindValue(std::string_view name, AnimatorParameterType type) const;
  bool Holds(const AnimatorTransition& t, bool ended) const;
  void TryTransition();
  void Enter(std::string_view stateName, double elapsed);

  std::shared_ptr<const AnimatorController> controller_;
  size_t state_ = 0;  // index into the controller's states (they are only ever appended)
  double elapsed_ = 0.0;
  double speed_ = 1.0;
  std::map<std::string, int, std::less<>> values_;
  WorkHandle tick_;
};

// What an animation clip does to a panel's opacity: while the object's animator plays a named
// state, the alpha of the object's canvas group runs from one value to another over the state's
// length; other states leave it as it is. Applied after the frame's updates.
class AnimatorFade : public Component {
  SN_COMPONENT(AnimatorFade)
 public:
  AnimatorFade& Fade(std::string state, float from, float to);
  void OnLateUpdate() override;

 private:
  struct StateFade {
    std::string state;
    float from = 1.0f;
    float to = 1.0f;
  };
  std::vector<StateFade> fades_;
};

}  // namespace engine
