#include "characters/CharacterTemplates.h"

#include <string>

#include "characters/OtomeCharacter.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/FavorabilityPanel.h"

namespace ADV {

namespace {

void BuildFavorabilityPanel(engine::TemplateBuilder& b) {
  auto* panel = b.Add<Scripts::UI::FavorabilityPanel>(b.Root());
  b.Add<engine::Image>("Background");
  b.Add<engine::Text>("Title", "好感度");
  b.Wire(*panel, "_textFeelingPoint", b.Add<engine::Text>("Point"));
  b.Wire(*panel, "_textFeelingEvent", b.Add<engine::Text>("Event", "和他一起度过的每一天，都会让好感度慢慢增加。"));
  b.Wire(*panel, "_character", &BuildOtomeCharacter(b.Child("Heroine")));
  b.Add<engine::Text>("Close/Caption", "关闭");
  b.Wire(*panel, "_buttonClose", b.Add<engine::Button>("Close"));
}

}  // namespace

void RegisterCharacterTemplates(engine::Resources& resources) {
  resources.RegisterTemplate(std::string(Scripts::UI::FavorabilityPanel::TemplatePath), BuildFavorabilityPanel);
}

}  // namespace ADV
