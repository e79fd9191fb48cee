/*
 * Reads the live scene and describes what the player has in front of them: the top view, its
 * buttons, the newest dialog and the header bar. Nothing is cached, so an answer holds for the
 * moment of the call. FieldHolding goes from a control to the field that holds it and HeldButton
 * from a field to its button; ScreenButtons uses the former to label its list. Without a current
 * engine the header line is empty and a direct start just closes the views.
 */
#include "app/Screens.h"

#include "app/ShownImages.h"
#include "dialogs/DialogTranscript.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/UI.h"
#include "game/GameManager.h"
#include "game/Header.h"
#include "game/QuillUguiMainGame.h"
#include "story/View.h"

namespace app {

story::View* OpenView() {
  // Views are made in drawing order, so the newest open one is on top.
  const auto open = story::ViewManager::OpenViews();
  return open.empty() ? nullptr : open.back();
}

std::string OpenViewName() {
  story::View* view = OpenView();
  return view ? std::string(view->TypeName()) : std::string("none");
}

void OpenStoryScreenForDirectStart() {
  story::ViewManager::CloseAll();
  engine::Engine* engine = engine::Engine::Current();
  // The lookup takes inactive objects too, since the story screen may be hidden here. Boot data is
  // cleared before Open so that opening does not start the story.
  if (auto* screen = engine ? engine->FindComponentOfType<ADV::QuillUguiMainGame>(engine::Inactive::Include) : nullptr) {
    screen->ClearBootData();
    screen->Open();
  }
}

std::string FieldHolding(engine::Component& owner, const engine::Component& control) {
  for (const auto& name : engine::FieldRegistry::Instance().FieldNames(owner.TypeName())) {
    engine::Object* target = engine::GetFieldTarget(owner, name);
    // A field may hold a component of the control's object (a dialog's button part), where the
    // runner finds the control as well.
    const auto* component = dynamic_cast<const engine::Component*>(target);
    if (target && (target == &control.Owner() || (component && &component->Owner() == &control.Owner())))
      return name;
  }
  return {};
}

engine::Component* NewestDialog(engine::Engine& engine) {
  // DialogTranscript is a side interface of the dialog component, so the dynamic_cast crosses from
  // one base to the other; null stays null.
  return const_cast<engine::Component*>(dynamic_cast<const engine::Component*>(DialogTranscript::NewestOpen(engine)));
}

engine::Button* HeldButton(engine::Component& owner, const char* field) {
  engine::Object* target = engine::GetFieldTarget(owner, field);
  auto* object = dynamic_cast<engine::SceneObject*>(target);
  if (!object)
    if (auto* c = dynamic_cast<engine::Component*>(target)) object = &c->Owner();
  // The field may hold an object or a component on it; both lead to the same button. One that is
  // inactive in the scene counts as absent.
  auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
  return button && button->Owner().ActiveInHierarchy() ? button : nullptr;
}

std::vector<ScreenButton> ScreenButtons(story::View& view) {
  std::vector<ScreenButton> out;
  for (engine::Button* button : view.Owner().GetComponentsInChildren<engine::Button>()) {
    ScreenButton b;
    b.button = button;
    b.field = FieldHolding(view, *button);
    for (engine::Text* text : button->Owner().GetComponentsInChildren<engine::Text>())
      if (!text->GetText().empty()) {
        // Texts "Slot" and "3" under one button become "Slot · 3".
        if (!b.caption.empty()) b.caption += " · ";
        b.caption += text->GetText();
      }
    if (engine::SceneObject* lock = button->Owner().Find("Lock")) b.locked = lock->ActiveInHierarchy();
    b.available = button->IsInteractableNow();
    out.push_back(std::move(b));
  }
  return out;
}

std::string HeaderLine() {
  engine::Engine* engine = engine::Engine::Current();
  auto* header = engine ? engine->FindComponentOfType<Header>() : nullptr;
  if (!header || !header->Owner().ActiveInHierarchy()) return {};
  const auto text = [&](const char* field) {
    auto* t = dynamic_cast<engine::Text*>(engine::GetFieldTarget(*header, field));
    return t ? t->GetText() : std::string();
  };
  const std::string coins = text("_textMoney");
  std::string line = "coins ";
  line += coins.empty() ? std::string("0") : coins;
  line += " | stamina ";
  // An icon counts as full when its colour is exactly white; a missing or tinted one prints as an
  // empty circle.
  for (int i = 0; i < Others::GameManager::MaxStamina; ++i) {
    auto* icon = dynamic_cast<engine::Image*>(engine::GetFieldTarget(*header, "_imagesStaminaIcon[" + std::to_string(i) + "]"));
    line += icon && icon->GetColor() == engine::Color::White() ? "●" : "○";
  }
  line += ' ';
  line += text("_textStaminaTime");
  line += " | Day ";
  line += text("_textDay");
  if (auto shown = ShownImage(engine::GetFieldTarget(*header, "_imageWeekly")); shown && *shown != "none") {
    line += ' ';
    // "Week_" is five characters, so "Week_Mon" prints as Mon; another name prints whole.
    line += shown->starts_with("Week_") ? shown->substr(5) : *shown;
  }
  return line;
}

}  // namespace app
