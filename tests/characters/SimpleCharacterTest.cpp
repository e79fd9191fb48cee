/*
 * Checks the two simpler profile views: a heroine drawn with seven UI images from questionnaire
 * answers, and a text card filled from random draws. Both are built by hand, with their image or
 * text targets wired by field name inside a creation batch, and do their work once frames run. The
 * heroine takes her answers when she loads and keeps them; the card takes its draws from a
 * scripted source.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characters/HeroineStage.h"
#include "characters/OtomeSimpleCharacter.h"
#include "characters/SimpleProfilePanel.h"
#include "engine/Engine.h"
#include "engine/UI.h"

namespace characters_test {
namespace {

// Builds the heroine with one child image for each field. The batch stays open for the whole
// constructor, so the clothes type and all targets are set before it closes. The layers follow the
// field order, where the clothes are at index 2; in RelativePaths they come last.
struct SimpleScreen {
  explicit SimpleScreen(HeroineStage& stage, int clothType = 1) {
    engine::CreationBatch batch(stage.world.Engine());
    engine::SceneObject& root = stage.world.Engine().CreateObject("Simple");
    character = root.AddComponent<ADV::OtomeSimpleCharacter>();
    character->SetClothType(clothType);
    for (const char* field : {"_hair_B_Image", "_body_Image", "_cloth_Image", "_hair_F_Image", "_eye_Image",
                              "_mouth_Image", "_brows_Image"}) {
      auto* image = root.CreateChild(field).AddComponent<engine::Image>();
      engine::SetFieldTarget(*character, field, image);
      layers.push_back(image);
    }
  }
  int Enabled() const {
    int n = 0;
    for (auto* image : layers) n += image->Enabled() ? 1 : 0;
    return n;
  }
  ADV::OtomeSimpleCharacter* character = nullptr;
  std::vector<engine::Image*> layers;  // in field order
};

// Builds the indexed key, such as AnswerTbl[3].Answer for question 3.
void Answer(HeroineStage& stage, int question, int value) {
  stage.Set("AnswerTbl[" + std::to_string(question) + "].Answer", value);
}

TEST(OtomeSimpleCharacterTest, AnswersGiveThePathsAndTheSetShowsWhenComplete) {
  HeroineStage stage(false);
  for (int q = 1; q <= 9; ++q) Answer(stage, q, 0);
  // With every answer 0, the 7 in Cloth007000 can only come from the clothes type.
  SimpleScreen zero(stage, 7);
  stage.world.RunFrames(1);
  EXPECT_EQ(zero.character->RelativePaths(),
            (std::vector<std::string>{"HairBack/Simple_hair_b_000000", "HairFront/Simple_hair_f_000000",
                                      "Body/Simple_Body000", "Eye/Simple_Eye000000", "Brows/Simple_Brows000",
                                      "Mouth/Simple_Mouth000", "Cloth/Simple_Cloth007000"}));
  stage.world.RunFrames(3);
  // One missing picture holds back the other six, as with the full heroine.
  EXPECT_EQ(zero.Enabled(), 0) << "clothes type 7 has no picture: the set stays hidden";

  Answer(stage, 1, 2);
  Answer(stage, 3, 1);
  Answer(stage, 6, 2);
  // The answers have to be set before this heroine loads. They give hair 002001 and, with the
  // default clothes type 1, Cloth001002.
  SimpleScreen screen(stage);
  stage.world.RunFrames(1);
  EXPECT_EQ(screen.Enabled(), 0);
  stage.world.RunFrames(2);
  EXPECT_EQ(screen.Enabled(), 7);
  EXPECT_EQ(SpriteName(nullptr), "none");
  EXPECT_EQ(screen.layers[0]->GetSprite()->name, "Otome_2/Texture/SimpleAvater/HairBack/Simple_hair_b_002001");
  EXPECT_EQ(screen.layers[2]->GetSprite()->name, "Otome_2/Texture/SimpleAvater/Cloth/Simple_Cloth001002");

  Answer(stage, 1, 3);
  screen.character->LoadAvatar();
  stage.world.RunFrames(3);
  EXPECT_EQ(screen.layers[0]->GetSprite()->name, "Otome_2/Texture/SimpleAvater/HairBack/Simple_hair_b_002001")
      << "later answers do not change her";
  // One entry for each of the two screens; the repeated LoadAvatar above added none and did not
  // read the new answer.
  EXPECT_EQ(stage.world.LogLines().Count("Load Avatar"), 2u);
}

// The draws sit near the edges of a choice: among 3 personalities 0.34 is just past the first
// third and 0.99 just short of the end. One draw serves both type and details, so the two texts
// always belong to the same row.
TEST(SimpleProfilePanelTest, DrawsOneProfileWithTypeAndDetailsOfOneRow) {
  HeroineStage stage(false);
  // The draws below pick from the content's first rows, however many more it has.
  for (const char* count : {"MaxLastNameCount", "MaxFirstNameCount", "MaxHobbyCount"}) stage.Set(count, 5);
  stage.Set("MaxPersonalityCount", 3);
  struct Case {
    std::vector<double> draws;  // last name, first name, hobby, personality
    const char* name;
    const char* hobby;
    const char* type;
    const char* details;
  } cases[] = {
      {{0.0, 0.0, 0.0, 0.0}, "林 小雨", "烘焙甜点", "开朗型", "总是笑容满面，和谁都能很快成为朋友。"},
      {{0.99, 0.5, 0.79, 0.99}, "沈 思琪", "拍照", "冷静型", "遇事不慌不忙，喜欢一个人静静思考。"},
      {{0.2, 0.99, 0.4, 0.34}, "陈 雪晴", "弹钢琴", "温柔型", "善解人意，总会默默照顾身边的人。"},
  };
  for (const Case& c : cases) {
    std::vector<engine::Text*> texts;
    {
      engine::CreationBatch batch(stage.world.Engine());
      engine::SceneObject& card = stage.world.Engine().CreateObject("Profile");
      auto* panel = card.AddComponent<ADV::SimpleProfilePanel>();
      panel->SetRandomSource(Sequence(c.draws));
      // The fields are found by these strings, so they have to match the panel's own spelling.
      for (const char* field : {"_txtName", "_txtHobby", "_txtPersonaltyType", "_txtPersonaltyDetails"}) {
        texts.push_back(card.CreateChild(field).AddComponent<engine::Text>());
        engine::SetFieldTarget(*panel, field, texts.back());
      }
    }
    // The batch has closed by now with source and targets in place; a single frame is enough to
    // fill the texts.
    stage.world.RunFrames(1);
    EXPECT_EQ(texts[0]->GetText(), c.name);
    EXPECT_EQ(texts[1]->GetText(), c.hobby);
    EXPECT_EQ(texts[2]->GetText(), c.type);
    EXPECT_EQ(texts[3]->GetText(), c.details);
  }
}

}  // namespace
}  // namespace characters_test
