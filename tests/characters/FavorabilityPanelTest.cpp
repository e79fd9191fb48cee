// The favorability panel's heroine, as its template builds her.
#include <gtest/gtest.h>

#include "characters/CharacterTemplates.h"
#include "characters/HeroineStage.h"
#include "engine/Fields.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/FavorabilityPanel.h"

namespace characters_test {
namespace {

TEST(FavorabilityPanelTest, ShowsThePointsBesideTheHeroineInHerCurrentLooks) {
  // No heroine is built on the stage, so the one examined below is the panel's own. The templates
  // have to be registered before the panel's path is loaded.
  HeroineStage stage(false);
  ADV::RegisterCharacterTemplates(stage.world.Resources());
  stage.Set("Sorena_Love", 1200);
  stage.Set("ClothTiming", 1);
  stage.Set("ClothSelect", 2);
  engine::Resources& resources = stage.world.Resources();
  engine::SceneObject* copy = resources.Instantiate(resources.Load(Scripts::UI::FavorabilityPanel::TemplatePath));
  ASSERT_NE(copy, nullptr);
  auto* panel = copy->GetComponent<Scripts::UI::FavorabilityPanel>();
  ASSERT_NE(panel, nullptr);
  panel->Show();
  stage.world.RunFrames(3);
  EXPECT_EQ(dynamic_cast<engine::Text*>(engine::GetFieldTarget(*panel, "_textFeelingPoint"))->GetText(), "1,200");
  auto* heroine = dynamic_cast<ADV::OtomeCharacter*>(engine::GetFieldTarget(*panel, "_character"));
  ASSERT_NE(heroine, nullptr);
  // The clothes name has two digits each for timing, selection and number: 1, 2 and the unset 0
  // give 010200.
  EXPECT_EQ(SpriteName(heroine->Layer("Cloth")), kFolder + "Cloth/clothes010200");
  // The layers are revealed together once all their images are in, so one still disabled would
  // mean an incomplete heroine.
  for (auto parts : ADV::OtomeCharacter::Parts) EXPECT_TRUE(heroine->Layer(parts)->Enabled()) << parts;
}

}  // namespace
}  // namespace characters_test
