#pragma once
// UI controls as components: texts, images, buttons, toggles, input fields, sliders and the
// canvas group that fades or locks a whole subtree. Where they sit on screen is Layout.h's.
//
// A tap (a pointer click, or Click() on a control) is input: it is queued and delivered in phase 1
// of the next frame, and only reaches a control that is then active, enabled and interactable,
// under no canvas group that is not interactable or lets taps through.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Reactive.h"
#include "engine/Texture.h"

namespace engine {

class SceneObject;

// Components that react to a tap on their object.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick() = 0;
};

// Queues a tap on the object: in phase 1 of the next frame every active, enabled click handler on
// it gets the tap, unless the object has gone or a canvas group above it blocks the tap.
void Tap(SceneObject& target);
// Whether a tap can reach the object now: it is alive and active, and no enabled canvas group on
// it or above it lets taps through (blocksRaycasts off).
bool TapReaches(const SceneObject& target);
// Whether every enabled canvas group on the object and above it is interactable.
bool GroupsAllowInteraction(const SceneObject& target);

class Text : public Component {
  SN_COMPONENT(Text)
 public:
  Text() = default;
  explicit Text(std::string text) : text_(std::move(text)) {}

  const std::string& GetText() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  engine::Color GetColor() const { return color_; }
  void SetColor(engine::Color color) { color_ = color; }
  // In the middle of its rectangle, each line centred, instead of from its top left (a control's
  // caption is centred either way).
  bool Centred() const { return centred_; }
  void SetCentred(bool centred) { centred_ = centred; }
  // Design pixels; 0 for the front end's usual size.
  float FontSize() const { return fontSize_; }
  void SetFontSize(float size) { fontSize_ = size > 0 ? size : 0.0f; }

 private:
  std::string text_;
  engine::Color color_ = engine::Color::White();
  bool centred_ = false;
  float fontSize_ = 0.0f;
};

// What images share: a tint, a natural size, and whether they catch taps that fall on them.
class Graphic : public Component {
 public:
  engine::Color GetColor() const { return color_; }
  void SetColor(engine::Color color) { color_ = color; }
  // The picture's own size; where and how large it is drawn is its object's rectangle (Layout.h).
  Vector2 Size() const { return size_; }
  void SetSize(Vector2 size) { size_ = size; }
  // On by default, so that a background or a dimmer stops taps from reaching what lies under it;
  // decoration over controls turns it off.
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool target) { raycastTarget_ = target; }

 private:
  engine::Color color_ = engine::Color::White();
  Vector2 size_{100.0f, 100.0f};
  bool raycastTarget_ = true;
};

// Shows a sprite; disabling the component hides it.
class Image : public Graphic {
  SN_COMPONENT(Image)
 public:
  const std::shared_ptr<Sprite>& GetSprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
  // The size of the sprite's rectangle; nothing changes without a sprite.
  void SetNativeSize();

 private:
  std::shared_ptr<Sprite> sprite_;
};

// Shows a whole texture.
class RawImage : public Graphic {
  SN_COMPONENT(RawImage)
 public:
  const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
  void SetTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
  // The size of the texture in pixels; nothing changes without a texture.
  void SetNativeSize();

 private:
  std::shared_ptr<Texture> texture_;
};

// Fades and locks everything under its object.
class CanvasGroup : public Component {
  SN_COMPONENT(CanvasGroup)
 public:
  float Alpha() const { return alpha_; }
  // Clamped to 0..1.
  void SetAlpha(float alpha);
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }
  bool BlocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool blocks) { blocksRaycasts_ = blocks; }

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
};

// What the interactive controls share: the interactable flag and the checks made at delivery.
class Selectable : public Component, public IPointerClickHandler {
 public:
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }
  // Interactable, active and enabled, and no canvas group above says otherwise.
  bool IsInteractableNow() const;
  // A tap on this control's object, delivered in phase 1 of the next frame.
  void Click();

 private:
  bool interactable_ = true;
};

class Button : public Selectable {
  SN_COMPONENT(Button)
 public:
  // One value per delivered click.
  Observable<Unit> OnClickAsObservable() const { return clicks_.AsObservable(); }
  // Delivers a click at once (same checks as a tap); true when it was delivered.
  bool ClickNow();
  void OnPointerClick() override { ClickNow(); }

 private:
  Subject<Unit> clicks_;
};

// Runs the action on every click of the button for as long as the owner lives; a button that is
// not wired is left alone.
void OnClicks(Component& owner, const Handle<Button>& button, std::function<void()> action);

class Toggle : public Selectable {
  SN_COMPONENT(Toggle)
 public:
  bool IsOn() const { return isOn_; }
  // Publishes when the value changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
  // The current value at once, then every change.
  Observable<bool> OnValueChangedAsObservable() const;
  // A tap flips the value.
  void OnPointerClick() override;

 private:
  bool isOn_ = false;
  Subject<bool> changes_;
};

enum class LineType { SingleLine, MultiLine };

class InputField : public Selectable {
  SN_COMPONENT(InputField)
 public:
  const std::string& GetText() const { return text_; }
  // Clipped to the character limit; publishes when the text changes.
  void SetText(std::string text);
  // Clipped to the character limit; publishes nothing.
  void SetTextWithoutNotify(std::string text);
  // What the player typed: queued as input, applied in phase 1 of the next frame only while the
  // field is interactable, clipped to the limit; a single-line field drops line breaks.
  void SetTextFromUser(std::string text);

  // In characters (UTF-8 code points); 0 means no limit.
  int CharacterLimit() const { return characterLimit_; }
  // Clips the current text when it is longer (without publishing, as the field would on its own).
  void SetCharacterLimit(int limit);
  LineType GetLineType() const { return lineType_; }
  void SetLineType(LineType type) { lineType_ = type; }

  // The current text at once, then every change.
  Observable<std::string> OnValueChangedAsObservable() const;
  void OnPointerClick() override {}

 private:
  std::string Clip(std::string text) const;

  std::string text_;
  int characterLimit_ = 0;
  LineType lineType_ = LineType::SingleLine;
  Subject<std::string> changes_;
};

class Slider : public Selectable {
  SN_COMPONENT(Slider)
 public:
  float MinValue() const { return min_; }
  float MaxValue() const { return max_; }
  // A maximum below the minimum is taken as the minimum; the value is clamped again.
  void SetRange(float min, float max);
  float Value() const { return value_; }
  // Clamped to the range; publishes when the value changes.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // 0 at the minimum, 1 at the maximum (0 for an empty range).
  float NormalizedValue() const;
  // A drag by the player: queued as input and applied only while the slider is interactable.
  void SetValueFromUser(float value);

  // The current value at once, then every change.
  Observable<float> OnValueChangedAsObservable() const;
  void OnPointerClick() override {}

 private:
  float Clamp(float value) const;

  float min_ = 0.0f;
  float max_ = 1.0f;
  float value_ = 0.0f;
  Subject<float> changes_;
};

// Counts UTF-8 code points; a stray byte that starts no valid sequence counts as one.
size_t Utf8Length(std::string_view text);
// The first `count` code points, never cutting a sequence in two.
std::string_view Utf8Prefix(std::string_view text, size_t count);

}  // namespace engine
