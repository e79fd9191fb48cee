/*
 * Switches a button by the player's name and, on a press, runs question, advert and panel as one
 * routine. A timer stream feeds the poll through a filter that checks the engine and animator the
 * poll then uses unchecked, so the two must change together. The routine ends early when the
 * question is declined or a step it depends on yields nothing; otherwise it creates the panel and
 * has it fill itself.
 */
#include "game/FavorabilityPanel.h"

#include "ads/GameAdManager.h"
#include "dialogs/Dialog.h"
#include "engine/Engine.h"
#include "engine/FrameStreams.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/NumberText.h"
#include "game/UiPanel.h"
#include "story/AdvEngineComponent.h"
#include "story/SystemUi.h"

namespace Scripts::UI {

void FavorabilityPanel::DescribeFields(engine::FieldRegistrar<FavorabilityPanel>& r) {
  r.Field("_textFeelingPoint", &FavorabilityPanel::_textFeelingPoint)
      .Field("_textFeelingEvent", &FavorabilityPanel::_textFeelingEvent)
      .Field("_character", &FavorabilityPanel::_character)
      .Field("_buttonClose", &FavorabilityPanel::_buttonClose);
}

story::AdvEngineComponent* FavorabilityPanel::Engine() {
  if (!engine_) engine_ = engine::Handle<story::AdvEngineComponent>(story::AdvEngineComponent::Find());
  return engine_.Get();
}

void FavorabilityPanel::OnStart() {
  engine::OnClicks(*this, _buttonClose, [this] { Owner().Destroy(); });
}

// Reads the points once per call, so an open panel does not follow later changes. A missing engine
// skips only the points; the heroine is still refreshed.
void FavorabilityPanel::Show() {
  story::AdvEngineComponent* adv = Engine();
  if (!adv) engine::Log::Error("FavorabilityPanel", "no scenario engine; no points to show");
  else if (engine::Text* points = _textFeelingPoint.Get())
    points->SetText(GroupedDigits(adv->Params().GetInt("Sorena_Love")));
  if (ADV::AvatarView* character = _character.Get()) character->UpdateAvatar();
}

void FavorabilltyButton::DescribeFields(engine::FieldRegistrar<FavorabilltyButton>& r) {
  r.Field("_button", &FavorabilltyButton::_button).Field("_animator", &FavorabilltyButton::_animator);
}

story::AdvEngineComponent* FavorabilltyButton::Engine() {
  if (!engine_) engine_ = engine::Handle<story::AdvEngineComponent>(story::AdvEngineComponent::Find());
  return engine_.Get();
}

void FavorabilltyButton::OnStart() {
  // Replaces whatever the scene data put in this field with the animator on the button's own
  // object.
  _animator = engine::Handle<engine::Animator>(Owner().GetComponent<engine::Animator>());
  // Not pressable until a poll finds a name while "IsOn" is still false.
  if (engine::Button* button = _button.Get()) button->SetInteractable(false);
  Own(engine::Interval(GetEngine(), kPollSeconds)
          .Where([this](const int64_t&) { return CanPoll(); })
          .Subscribe([this](const int64_t&) { Poll(); }));
  engine::OnClicks(*this, _button, [this] { GetEngine().StartRoutine(Scope(), Confirm()); });
}

// Ticks are dropped while the boot data loads, so the name is not read before the engine has
// finished with it.
bool FavorabilltyButton::CanPoll() {
  story::AdvEngineComponent* adv = Engine();
  const engine::Animator* animator = _animator.Get();
  return Owner().ActiveInHierarchy() && adv && !adv->IsLoadingBootData() && animator && animator->HasController();
}

void FavorabilltyButton::Poll() {
  // "IsOn" doubles as the memory of the last switch. Once a name is entered, unnamed is false and
  // on is false, so they match and the button turns on; at the next tick on is true, they differ,
  // and the trigger is not fired again.
  const bool unnamed = Engine()->Params().GetString("player_name") == Player;
  engine::Animator& animator = *_animator;
  const bool on = animator.GetBool("IsOn");
  if (unnamed == on) {
    // Unnamed and on, or named and off: the button follows the name, with one switch.
    if (engine::Button* button = _button.Get()) button->SetInteractable(!unnamed);
    animator.SetBool("IsOn", !unnamed);
    animator.SetTrigger("Switch");
  }
}

engine::Routine FavorabilltyButton::Confirm() {
  story::SystemUi* ui = story::SystemUi::Find();
  if (!ui) {
    engine::Log::Error("FavorabilltyButton", "no system UI layer for the favorability question");
    co_return;
  }
  auto dialog = co_await Dialog::Show(ui->DialogParent(), Dialog::Setting::Type::FavorabililtyConfirm);
  // The dialog is checked before its answer is awaited. Anything but Yes ends the routine here,
  // before any advert or load.
  if (!dialog || co_await dialog->Answer() != dialogs::DialogAnswer::Yes) co_return;
  // The advert is not awaited, and a missing ad manager is only logged: the player still gets the
  // panel.
  if (GameAdManager* ads = GameAdManager::Instance())
    ads->ShowInterstitial();
  else
    engine::Log::Error("FavorabilltyButton", "no advert manager; no interstitial");
  // The panel loads while the advert shows.
  engine::Resources* resources = engine::Resources::Of(GetEngine());
  if (!resources) co_return;
  const engine::TemplatePtr templ = co_await resources->LoadAsync(FavorabilityPanel::TemplatePath);
  engine::SceneObject* panel = UiPanel::Create(GetEngine(), templ, "FavorabilltyButton");
  // Without a panel the routine ends with no message of its own; the error below is for a created
  // object that lacks the component.
  auto* favorability = panel ? panel->GetComponent<FavorabilityPanel>() : nullptr;
  if (favorability) favorability->Show();
  else if (panel) engine::Log::Error("FavorabilltyButton", std::string(FavorabilityPanel::TemplatePath) + " holds no FavorabilityPanel");
}

}  // namespace Scripts::UI
