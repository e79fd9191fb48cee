#include "game/ScreenTemplates.h"

#include <memory>
#include <string>

#include "engine/Resources.h"
#include "engine/Texture.h"
#include "engine/UI.h"
#include "game/GameManager.h"
#include "game/Header.h"

namespace {

// A placeholder picture named after what it shows.
std::shared_ptr<engine::Sprite> Placeholder(std::string name, int width, int height) {
  return std::make_shared<engine::Sprite>(
      engine::Sprite::FromTexture(std::make_shared<engine::Texture>(width, height, std::move(name))));
}

// The bar with every part its component drives; the looks are placeholders.
void BuildHeader(engine::TemplateBuilder& b) {
  auto* header = b.Add<Header>(b.Root());
  b.Add<engine::Image>(b.Root());
  b.Wire(*header, "_textMoney", b.Add<engine::Text>("Money"));
  b.Wire(*header, "_textStaminaTime", b.Add<engine::Text>("StaminaTime", "MAX"));
  for (int i = 0; i < Others::GameManager::MaxStamina; ++i)
    b.Wire(*header, "_imagesStaminaIcon[" + std::to_string(i) + "]",
           b.Add<engine::Image>("Stamina/Icon" + std::to_string(i)));
  // The weekday pictures are only held here; the one of today is shown through "Weekly".
  for (size_t i = 0; i < Header::StringWeeks.size(); ++i) {
    const std::string label(Header::StringWeeks[i]);
    auto* week = b.Add<engine::Image>("Weeks/" + label);
    week->SetSprite(Placeholder("Week_" + label, 48, 24));
    b.Wire(*header, "_spriteWeeks[" + std::to_string(i) + "]", week);
  }
  b.Child("Weeks").SetActive(false);
  b.Wire(*header, "_imageWeekly", b.Add<engine::Image>("Weekly"));
  b.Wire(*header, "_textDay", b.Add<engine::Text>("Day"));
  b.Wire(*header, "_textLimitDay", b.Add<engine::Text>("LimitDay"));
  b.Wire(*header, "_buttonCalendar", b.Add<engine::Button>("Calendar"));
  b.Add<engine::Text>("Recovery/Caption", "+");
  b.Wire(*header, "_buttonRecovery", b.Add<engine::Button>("Recovery"));
}

}  // namespace

void RegisterScreenTemplates(engine::Resources& resources) {
  resources.RegisterTemplate(std::string(ScreenTemplatePaths::Header), BuildHeader);
}
