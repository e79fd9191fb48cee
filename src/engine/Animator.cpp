/*
 * Runs small state machines that drive interface animation. An AnimatorController holds the
 * states, parameters and transitions and checks them as they are added; an Animator keeps its own
 * parameter values, current state and elapsed time against that shared description. Each Update
 * tick calls Advance, which tries a transition, adds the frame time and tries again. AnimatorFade
 * then reads the resulting state and turns its progress into the alpha of a CanvasGroup on the
 * same object.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/UI.h"

namespace engine {
namespace {

// Replaces a length that is not positive, so that dividing the elapsed time by it stays defined.
constexpr double kShortestState = 1.0 / 600.0;
// Frame times summed in floating point land a hair off whole numbers (60 x 1/60 is not exactly 1);
// a state that has played exactly its length must read exactly 1.
constexpr double kSnap = 1e-9;

std::string_view TypeWord(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Trigger: return "trigger";
    case AnimatorParameterType::Bool: return "bool";
    default: return "integer";
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Controller

AnimatorController& AnimatorController::AddState(std::string name, double lengthSeconds, StateLoop loop) {
  // The first state of a name wins; a repeated one is dropped with a warning.
  if (FindState(name)) {
    Log::Warning("Animator", name_ + " already has a state " + name);
    return *this;
  }
  // Written as a negation so that NaN is caught along with zero and negative lengths.
  if (!(lengthSeconds > 0)) {
    Log::Warning("Animator", "state " + name + " of " + name_ + " has no length; it ends at once");
    lengthSeconds = kShortestState;
  }
  // The first state added becomes the default unless SetDefaultState changes it. The name is
  // copied here, before the next line moves it away.
  if (defaultState_.empty()) defaultState_ = name;
  states_.push_back(AnimatorState{std::move(name), lengthSeconds, loop});
  return *this;
}

AnimatorController& AnimatorController::AddTrigger(std::string name) {
  // Adding a parameter under a name already in use replaces its type and initial value.
  parameters_[std::move(name)] = Parameter{AnimatorParameterType::Trigger, 0};
  return *this;
}

AnimatorController& AnimatorController::AddBool(std::string name, bool initial) {
  parameters_[std::move(name)] = Parameter{AnimatorParameterType::Bool, initial ? 1 : 0};
  return *this;
}

AnimatorController& AnimatorController::AddInteger(std::string name, int initial) {
  parameters_[std::move(name)] = Parameter{AnimatorParameterType::Int, initial};
  return *this;
}

// Checks against what has been added so far, so states and parameters must come before the
// transitions that name them. A refused transition is logged and left out, and the chain of calls
// goes on.
AnimatorController& AnimatorController::AddTransition(AnimatorTransition t) {
  auto refuse = [&](const std::string& why) -> AnimatorController& {
    Log::Warning("Animator", "transition " + (t.from.empty() ? std::string("(any)") : t.from) + " -> " + t.to +
                 " of " + name_ + " left out: " + why);
    return *this;
  };
  if (!t.from.empty() && !FindState(t.from)) return refuse("no state " + t.from);
  if (!FindState(t.to)) return refuse("no state " + t.to);
  if (!t.trigger.empty()) {
    const Parameter* p = FindParameter(t.trigger);
    if (!p || p->type != AnimatorParameterType::Trigger) return refuse("no trigger " + t.trigger);
  }
  if (t.condition) {
    const Parameter* p = FindParameter(t.condition->parameter);
    if (!p || p->type == AnimatorParameterType::Trigger) return refuse("no bool or integer " + t.condition->parameter);
    // True and false tests belong to bools, the comparisons to integers: Greater on a bool is
    // refused, and so is IsTrue on an integer.
    const bool boolMode = t.condition->mode == ConditionMode::IsTrue || t.condition->mode == ConditionMode::IsFalse;
    if (boolMode != (p->type == AnimatorParameterType::Bool))
      return refuse("condition does not fit the " + std::string(TypeWord(p->type)) + " " + t.condition->parameter);
  }
  // Such a transition would hold at every check and leave its state at once.
  if (t.trigger.empty() && !t.condition && !t.afterEnd) return refuse("it has no trigger, condition or end");
  if (t.from.empty() && t.afterEnd) return refuse("a transition from any state cannot wait for an end");
  transitions_.push_back(std::move(t));
  return *this;
}

AnimatorController& AnimatorController::SetDefaultState(std::string name) {
  if (!FindState(name)) Log::Warning("Animator", name_ + " has no state " + name + " to start in");
  else defaultState_ = std::move(name);
  return *this;
}

const AnimatorState* AnimatorController::FindState(std::string_view name) const {
  for (auto& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

const AnimatorController::Parameter* AnimatorController::FindParameter(std::string_view name) const {
  auto it = parameters_.find(name);
  return it == parameters_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------
// Animator

Animator::Animator(std::shared_ptr<const AnimatorController> controller) { SetController(std::move(controller)); }

// Starts over completely: old parameter values are dropped, the controller's initial ones are
// copied in, and the default state begins at zero. A null controller leaves the animator without a
// state.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  values_.clear();
  state_ = 0;
  elapsed_ = 0.0;
  if (!controller_) return;
  for (auto& [name, p] : controller_->Parameters()) values_[name] = p.initial;
  Enter(controller_->DefaultState(), 0.0);
}

const AnimatorState* Animator::State() const {
  // The range check also covers a controller with no states, where the index 0 points at nothing.
  if (!controller_ || state_ >= controller_->States().size()) return nullptr;
  return &controller_->States()[state_];
}

// Used by the setters: a wrong name or type is logged and yields null, so the call changes
// nothing. The const overload for the getters fails silently, and they then answer false or 0.
int* Animator::FindValue(std::string_view name, AnimatorParameterType type, std::string_view action) {
  // The owner's name is read only while the component is alive, so a late call still gets a usable
  // warning.
  const std::string where = IsAlive() ? Owner().Name() : std::string("a destroyed object");
  if (!controller_) {
    Log::Warning("Animator", where + " has no controller; " + std::string(action) + "(" + std::string(name) +
                 ") ignored");
    return nullptr;
  }
  const auto* p = controller_->FindParameter(name);
  if (!p || p->type != type) {
    Log::Warning("Animator", where + " has no " + std::string(TypeWord(type)) + " parameter '" + std::string(name) +
                 "'");
    return nullptr;
  }
  return &values_[std::string(name)];
}

const int* Animator::FindValue(std::string_view name, AnimatorParameterType type) const {
  if (!controller_) return nullptr;
  const auto* p = controller_->FindParameter(name);
  if (!p || p->type != type) return nullptr;
  auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

void Animator::SetTrigger(std::string_view name) {
  // The trigger stays set until a transition uses it or ResetTrigger clears it, so it can wait
  // through several states.
  if (int* v = FindValue(name, AnimatorParameterType::Trigger, "SetTrigger")) *v = 1;
}

void Animator::ResetTrigger(std::string_view name) {
  if (int* v = FindValue(name, AnimatorParameterType::Trigger, "ResetTrigger")) *v = 0;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const int* v = FindValue(name, AnimatorParameterType::Trigger);
  return v && *v != 0;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (int* v = FindValue(name, AnimatorParameterType::Bool, "SetBool")) *v = value ? 1 : 0;
}

bool Animator::GetBool(std::string_view name) const {
  const int* v = FindValue(name, AnimatorParameterType::Bool);
  return v && *v != 0;
}

void Animator::SetInteger(std::string_view name, int value) {
  if (int* v = FindValue(name, AnimatorParameterType::Int, "SetInteger")) *v = value;
}

int Animator::GetInteger(std::string_view name) const {
  const int* v = FindValue(name, AnimatorParameterType::Int);
  return v ? *v : 0;
}

void Animator::Play(std::string_view stateName) {
  if (!controller_) {
    Log::Warning("Animator", Owner().Name() + " has no controller; Play(" + std::string(stateName) + ") ignored");
    return;
  }
  if (!controller_->FindState(stateName)) {
    Log::Warning("Animator", Owner().Name() + " has no state " + std::string(stateName));
    return;
  }
  // Restarts the state even if it is already playing, and leaves parameters and pending triggers
  // as they are.
  Enter(stateName, 0.0);
}

const std::string& Animator::CurrentStateName() const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string kNone;
  const AnimatorState* s = State();
  return s ? s->name : kNone;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo() const {
  const AnimatorState* s = State();
  if (!s) return {};
  // The whole part counts completed passes: a state of 0.5 seconds reads 2.5 after 1.25 seconds.
  double normalized = elapsed_ / s->length;
  const double whole = std::round(normalized);
  if (std::abs(normalized - whole) < kSnap) normalized = whole;
  return AnimatorStateInfo{s->name, s->length, s->loop, normalized};
}

double Animator::GetCurrentNormalizedTime() const { return GetCurrentAnimatorStateInfo().normalizedTime; }

// An unknown name leaves the state and its time unchanged. A negative start time becomes 0.
void Animator::Enter(std::string_view stateName, double elapsed) {
  const auto& states = controller_->States();
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) {
      state_ = i;
      elapsed_ = std::max(0.0, elapsed);
      return;
    }
}

// Every requirement the transition names must hold together; those it leaves out are not tested.
bool Animator::Holds(const AnimatorTransition& t, bool ended) const {
  if (t.afterEnd && !ended) return false;
  if (!t.trigger.empty() && !IsTriggerSet(t.trigger)) return false;
  if (t.condition) {
    const auto& c = *t.condition;
    auto it = values_.find(c.parameter);
    // A parameter without a stored value counts as 0, which is also false.
    const int v = it == values_.end() ? 0 : it->second;
    switch (c.mode) {
      case ConditionMode::IsTrue: if (v == 0) return false; break;
      case ConditionMode::IsFalse: if (v != 0) return false; break;
      case ConditionMode::Equals: if (v != c.value) return false; break;
      case ConditionMode::NotEqual: if (v == c.value) return false; break;
      case ConditionMode::Greater: if (v <= c.value) return false; break;
      case ConditionMode::Less: if (v >= c.value) return false; break;
    }
  }
  return true;
}

// Takes at most one transition per call.
void Animator::TryTransition() {
  const AnimatorState* current = State();
  if (!current) return;
  const double normalized = GetCurrentNormalizedTime();
  // Elapsed time is not wrapped for looping states, so after its first pass a loop counts as ended
  // from then on.
  const bool ended = normalized >= 1.0;
  const AnimatorTransition* chosen = nullptr;
  // Transitions from any state come first, then the current state's own, each in the order given.
  for (auto& t : controller_->Transitions())
    if (t.from.empty() && Holds(t, ended)) {
      // Without a trigger it would re-enter its target every frame.
      if (t.to == current->name && t.trigger.empty()) continue;
      chosen = &t;
      break;
    }
  if (!chosen)
    for (auto& t : controller_->Transitions())
      if (t.from == current->name && Holds(t, ended)) {
        chosen = &t;
        break;
      }
  if (!chosen) return;
  // Only the chosen transition's trigger is used up; other triggers stay set for later checks.
  if (!chosen->trigger.empty()) values_[chosen->trigger] = 0;
  // A state left at its end hands its overshoot to the next one.
  const double carried = chosen->afterEnd ? elapsed_ - current->length : 0.0;
  // With FadeIn 0.5 seconds long and left at 0.52, Shown begins at 0.02. A transition that does
  // not wait for the end starts its target at 0.
  Enter(chosen->to, carried);
}

void Animator::Advance(double seconds) {
  if (!controller_ || !State()) return;
  // Picks up triggers and values set since the last frame, so this frame's time already counts for
  // the new state.
  TryTransition();
  // A non-finite time or speed adds nothing. A negative speed plays backwards and stops at 0.
  if (std::isfinite(seconds) && std::isfinite(speed_)) elapsed_ = std::max(0.0, elapsed_ + seconds * speed_);
  // Catches a state that ends within this frame, so the change does not wait for the next one.
  TryTransition();
}

void Animator::OnEnable() {
  // Ends any earlier tick first; two running together would advance the animator twice per frame.
  tick_.Cancel();
  tick_ = GetEngine().EveryFrame(Scope(), FramePhase::Update, [this] {
    if (IsActiveAndEnabled()) Advance(GetEngine().Time().deltaTime);
  });
}

void Animator::OnDisable() { tick_.Cancel(); }

AnimatorFade& AnimatorFade::Fade(std::string state, float from, float to) {
  fades_.push_back({std::move(state), from, to});
  return *this;
}

// The first fade listed for the current state sets the alpha. A state without one leaves the alpha
// at its last value.
void AnimatorFade::OnLateUpdate() {
  auto* animator = Owner().GetComponent<Animator>();
  auto* group = Owner().GetComponent<CanvasGroup>();
  if (!animator || !group) return;
  const std::string& state = animator->CurrentStateName();
  for (const StateFade& f : fades_)
    if (f.state == state) {
      // Clamped because time runs past 1 in loops and finished states. FadeOut from 1 to 0 gives
      // 0.75 at a quarter of its length and stays at 0 after its end.
      const auto t = static_cast<float>(std::clamp(animator->GetCurrentNormalizedTime(), 0.0, 1.0));
      group->SetAlpha(f.from + (f.to - f.from) * t);
      return;
    }
}

}  // namespace engine
