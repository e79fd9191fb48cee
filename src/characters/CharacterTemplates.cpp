#include "characters/CharacterTemplates.h"

#include <string>

#include "characters/OtomeCharacter.h"
#include "engine/Layout.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/FavorabilityPanel.h"

namespace ADV {

namespace {

// The heroine on the left half, the points and the note on the right, over a dimmer that takes
// the taps meant for the screen behind.
void BuildFavorabilityPanel(engine::TemplateBuilder& b) {
  namespace Align = engine::Align;
  auto* panel = b.Add<Scripts::UI::FavorabilityPanel>(b.Root());
  auto* dimmer = b.Add<engine::Image>("Background");
  dimmer->SetColor({0.0f, 0.0f, 0.0f, 0.6f});
  engine::Stretch(dimmer->Owner());
  // A box of its own, so that the screen behind does not show between its parts.
  auto* frame = b.Add<engine::Image>("Frame");
  frame->SetColor({engine::kScreenFill.r, engine::kScreenFill.g, engine::kScreenFill.b, 0.97f});
  engine::Box(b.Child("Frame"), Align::Center, {608.0f, 780.0f}, {0.0f, -10.0f});
  auto* title = b.Add<engine::Text>("Title", "好感度");
  title->SetCentred(true);
  title->SetFontSize(40.0f);
  engine::Box(b.Child("Title"), Align::Top, {400.0f, 64.0f}, {0.0f, 190.0f});
  auto* point = b.Add<engine::Text>("Point");
  point->SetCentred(true);
  point->SetFontSize(56.0f);
  b.Wire(*panel, "_textFeelingPoint", point);
  engine::Box(b.Child("Point"), Align::Right, {280.0f, 96.0f}, {-24.0f, -60.0f});
  b.Wire(*panel, "_textFeelingEvent", b.Add<engine::Text>("Event", "和他一起度过的每一天，都会让好感度慢慢增加。"));
  engine::Box(b.Child("Event"), Align::Right, {280.0f, 160.0f}, {-24.0f, 80.0f});
  engine::Box(b.Child("Heroine"), Align::Left, {320.0f, 480.0f}, {16.0f, 0.0f});
  b.Wire(*panel, "_character", &BuildOtomeCharacter(b.Child("Heroine")));
  b.Add<engine::Text>("Close/Caption", "关闭");
  engine::Stretch(b.Child("Close/Caption"));
  b.Wire(*panel, "_buttonClose", b.Add<engine::Button>("Close"));
  engine::Box(b.Child("Close"), Align::Bottom, {240.0f, 80.0f}, {0.0f, -(engine::kBannerHeight + 100.0f)});
}

}  // namespace

void RegisterCharacterTemplates(engine::Resources& resources) {
  resources.RegisterTemplate(std::string(Scripts::UI::FavorabilityPanel::TemplatePath), BuildFavorabilityPanel);
}

}  // namespace ADV
