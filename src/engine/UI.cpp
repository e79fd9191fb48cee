/*
 * Delivers taps to controls and publishes the values those controls hold. Tap and the FromUser
 * setters only queue work under the object's scope; whether the target is alive, active and
 * unlocked is decided when that work runs, so changes made in between count. The publishing
 * setters of toggles, fields and sliders store the new value before sending it out and stay silent
 * when it equals the old one, which lets two controls mirror each other without looping.
 */
#include "engine/UI.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Utf8.h"

namespace engine {
namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 1 for a byte that starts none.
size_t SequenceLength(std::string_view text, size_t i) { return std::max<size_t>(1, Utf8SequenceAt(text, i)); }

// Starts at the target itself and climbs to the root, so a group on the object counts like one
// above it. Disabled groups are skipped.
template <class F>
void ForEachGroup(const SceneObject& target, F&& f) {
  for (const SceneObject* o = &target; o; o = o->Parent())
    for (auto* group : o->GetComponents<CanvasGroup>())
      if (group->Enabled()) f(*group);
}

// The handlers on the object at the moment of delivery, taken as a snapshot: a handler may
// destroy its object or add components.
std::vector<Handle<Component>> ClickHandlersOf(SceneObject& target) {
  std::vector<Handle<Component>> out;
  for (auto& c : target.AllComponents())
    if (c->IsAlive() && dynamic_cast<IPointerClickHandler*>(c.get())) out.emplace_back(c.get());
  return out;
}

}  // namespace

size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  // The step is at least 1 even on a broken byte, so the loop ends. The bytes C3 A9 count as one.
  for (size_t i = 0; i < text.size(); i += SequenceLength(text, i)) ++count;
  return count;
}

// The result points into the caller's text. With count 2, "aéb" moves i from 0 to 1 to 3 and gives
// the three bytes of "aé".
std::string_view Utf8Prefix(std::string_view text, size_t count) {
  size_t i = 0;
  for (size_t n = 0; n < count && i < text.size(); ++n) i += SequenceLength(text, i);
  return text.substr(0, i);
}

// ---------------------------------------------------------------------------------------------
// Taps

bool TapReaches(const SceneObject& target) {
  if (!target.IsAlive() || !target.ActiveInHierarchy()) return false;
  bool reaches = true;
  ForEachGroup(target, [&](const CanvasGroup& g) { reaches = reaches && g.BlocksRaycasts(); });
  return reaches;
}

bool GroupsAllowInteraction(const SceneObject& target) {
  bool allowed = true;
  ForEachGroup(target, [&](const CanvasGroup& g) { allowed = allowed && g.Interactable(); });
  return allowed;
}

void Tap(SceneObject& target) {
  target.GetEngine().QueueInput(target.Scope(), [o = &target] {
    if (!TapReaches(*o)) return;
    for (auto& handle : ClickHandlersOf(*o)) {
      // Looked up again for each handler, since an earlier one in the snapshot may have destroyed
      // or disabled this one.
      Component* c = handle.Get();
      if (!c || !c->IsActiveAndEnabled()) continue;
      dynamic_cast<IPointerClickHandler*>(c)->OnPointerClick();
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Images

void Image::SetNativeSize() {
  if (sprite_) SetSize({sprite_->rect.width, sprite_->rect.height});
}

void RawImage::SetNativeSize() {
  if (texture_) SetSize({static_cast<float>(texture_->Width()), static_cast<float>(texture_->Height())});
}

// NaN is tested first because std::clamp would pass it through.
void CanvasGroup::SetAlpha(float alpha) { alpha_ = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f); }

// ---------------------------------------------------------------------------------------------
// Controls

bool Selectable::IsInteractableNow() const {
  return interactable_ && IsActiveAndEnabled() && TapReaches(Owner()) && GroupsAllowInteraction(Owner());
}

void Selectable::Click() {
  if (IsAlive()) Tap(Owner());
}

bool Button::ClickNow() {
  // Taps arrive here through OnPointerClick, and Tap itself does not test whether the groups are
  // interactable, so this check is what enforces it.
  if (!IsInteractableNow()) return false;
  clicks_.OnNext(Unit{});
  return true;
}

void Toggle::SetIsOn(bool on) {
  if (isOn_ == on) return;
  isOn_ = on;
  changes_.OnNext(on);
}

void Toggle::OnPointerClick() {
  if (IsInteractableNow()) SetIsOn(!isOn_);
}

namespace {
// Hands a new subscriber the control's current value, then its changes; a control that has gone
// completes the stream at once.
template <class T, class C, class Read>
Observable<T> CurrentThenChanges(const C* control, const Subject<T>& changes, Read read) {
  Handle<C> handle(const_cast<C*>(control));
  auto stream = changes.AsObservable();
  // The body runs for each subscription, so a late subscriber gets the value of that moment.
  return Observable<T>([handle, stream, read](Observer<T> observer) -> Subscription {
    C* c = handle.Get();
    if (!c) {
      observer.Completed();
      return {};
    }
    // Must come before the next line, which moves the observer away; it also puts the current
    // value ahead of any change.
    observer.Next(read(*c));
    return stream.Subscribe(std::move(observer));
  });
}
}  // namespace

Observable<bool> Toggle::OnValueChangedAsObservable() const {
  return CurrentThenChanges<bool>(this, changes_, [](const Toggle& t) { return t.IsOn(); });
}

std::string InputField::Clip(std::string text) const {
  // The limit counts code points but resize takes bytes: with limit 2, "aéb" is cut to 3 bytes.
  if (characterLimit_ > 0 && Utf8Length(text) > static_cast<size_t>(characterLimit_))
    text.resize(Utf8Prefix(text, static_cast<size_t>(characterLimit_)).size());
  return text;
}

void InputField::SetText(std::string text) {
  // Clipped before comparing, so typing "abcd" into a field limited to 3 that holds "abc"
  // publishes nothing.
  text = Clip(std::move(text));
  if (text == text_) return;
  text_ = std::move(text);
  changes_.OnNext(text_);
}

void InputField::SetTextWithoutNotify(std::string text) { text_ = Clip(std::move(text)); }

void InputField::SetCharacterLimit(int limit) {
  characterLimit_ = std::max(0, limit);
  text_ = Clip(std::move(text_));
}

void InputField::SetTextFromUser(std::string text) {
  if (!IsAlive()) return;
  GetEngine().QueueInput(Scope(), [this, text = std::move(text)]() mutable {
    if (!IsInteractableNow()) return;
    // Dropped before SetText clips, so line breaks do not use up the character limit.
    if (lineType_ == LineType::SingleLine) std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    SetText(std::move(text));
  });
}

Observable<std::string> InputField::OnValueChangedAsObservable() const {
  return CurrentThenChanges<std::string>(this, changes_, [](const InputField& f) { return f.GetText(); });
}

float Slider::Clamp(float value) const {
  if (std::isnan(value)) return min_;
  return std::clamp(value, min_, max_);
}

void Slider::SetRange(float min, float max) {
  if (std::isnan(min)) min = 0.0f;
  // Keeps min_ <= max_, which std::clamp in Clamp requires.
  if (std::isnan(max) || max < min) max = min;
  min_ = min;
  max_ = max;
  // Publishes if the new range moves the value: 0.8 under a range of 0 to 0.5 becomes 0.5.
  SetValue(value_);
}

void Slider::SetValue(float value) {
  value = Clamp(value);
  if (value == value_) return;
  value_ = value;
  changes_.OnNext(value_);
}

void Slider::SetValueWithoutNotify(float value) { value_ = Clamp(value); }

// The test avoids dividing by zero when both ends are equal. In a range of 2 to 6, a value of 3
// gives 0.25.
float Slider::NormalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::SetValueFromUser(float value) {
  if (!IsAlive()) return;
  GetEngine().QueueInput(Scope(), [this, value] {
    if (IsInteractableNow()) SetValue(value);
  });
}

Observable<float> Slider::OnValueChangedAsObservable() const {
  return CurrentThenChanges<float>(this, changes_, [](const Slider& s) { return s.Value(); });
}

void OnClicks(Component& owner, const Handle<Button>& button, std::function<void()> action) {
  if (Button* b = button.Get())
    owner.Own(b->OnClickAsObservable().Subscribe([action = std::move(action)](const Unit&) { action(); }));
}

}  // namespace engine
