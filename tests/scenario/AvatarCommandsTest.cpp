/*
 * Runs short scenario blocks against the game's own content and checks that their commands reach
 * the heroine's picture layers. The fixture builds her on the command layer's canvas, loads rows
 * written in the code and lets a few frames pass for her first images. Each test then starts one
 * block by its label, looks at the page or the log after that single frame, and where images have
 * to load, steps further before it reads the sprite names.
 */
#include <string>

#include <gtest/gtest.h>

#include "characters/OtomeCharacter.h"
#include "engine/SpriteRenderer.h"
#include "scenario/CommandStage.h"
#include "story/Scenario.h"

namespace scenario_test {
namespace {

const std::string kFolder = "Otome_2/Texture/CharaAvater/";

// A missing layer and a layer without a sprite both give "none", so a failed comparison prints a
// name instead of crashing.
std::string Shows(const ADV::OtomeCharacter& character, std::string_view parts) {
  const engine::SpriteRenderer* layer = character.Layer(parts);
  return layer && layer->GetSprite() ? layer->GetSprite()->name : "none";
}

// The game's content (her images are there) with a few rows of its own.
struct HeroineCommands : CommandStage {
  HeroineCommands() : CommandStage(SN_DEFAULT_CONTENT) {
    // The base has booted the engine by now, but no block has been started, so she is there before
    // the first command looks for her.
    character = &ADV::BuildOtomeCharacter(*canvas);
    story::Scenario rows;
    // Each block begins with its starred label. A row with an empty first column is a line of text
    // with its speaker.
    rows.AddFile("heroine.tsv",
                 "Command\tArg1\tArg2\tArg3\tText\n"
                 "*Dress\nParam\tClothTiming = 1\nParam\tClothSelect = 2\nAvatarUpdate\n\t索雷纳\t\t\t很适合你。\n"
                 "*Speak\nParam\tHairColor = 2\nOtomeText\tおとめ\t\t\t谢谢。\n"
                 "*Face\nSendMessage\tOtome\tExpression\tSurprise\n\t索雷纳\t\t\t吓到你了？\n");
    scenario->Player().Load(std::move(rows));
    world.RunFrames(3);
  }
  ADV::OtomeCharacter* character = nullptr;
};

TEST(AvatarCommandsTest, AvatarUpdateDressesHerWhileTheStoryGoesOn) {
  HeroineCommands stage;
  ASSERT_EQ(Shows(*stage.character, "Cloth"), kFolder + "Cloth/clothes000000");
  stage.Start("Dress");
  EXPECT_EQ(stage.Page(), "很适合你。") << "the story did not wait for the images";
  // Still the old clothes in the frame that shows the page; the new sprite comes in during the
  // next two.
  EXPECT_EQ(Shows(*stage.character, "Cloth"), kFolder + "Cloth/clothes000000");
  stage.world.RunFrames(2);
  // ClothTiming 1 and ClothSelect 2 appear in the name as 01 and 02.
  EXPECT_EQ(Shows(*stage.character, "Cloth"), kFolder + "Cloth/clothes010200");
}

TEST(AvatarCommandsTest, OtomeTextBringsHerUpToDateAndSpeaks) {
  HeroineCommands stage;
  stage.Start("Speak");
  ASSERT_NE(stage.scenario->CurrentPage(), nullptr);
  EXPECT_EQ(stage.Page(), "谢谢。");
  // Unlike AvatarUpdate, this one row both refreshes her looks and makes the page, speaker
  // included.
  EXPECT_EQ(stage.scenario->CurrentPage()->speaker, "おとめ");
  stage.world.RunFrames(2);
  EXPECT_EQ(Shows(*stage.character, "HairFront"), kFolder + "HairFront/hair_f_002001");
}

TEST(AvatarCommandsTest, ARowSwitchesHerExpressionByName) {
  HeroineCommands stage;
  stage.Start("Face");
  EXPECT_TRUE(stage.world.Logged("表情変更:Surprise"));
  EXPECT_EQ(Shows(*stage.character, "Mouth"), kFolder + "Mouth/Mouth010");
}

TEST(AvatarCommandsTest, WithoutAHeroineTheCommandsOnlyGoOn) {
  // The plain stage builds no heroine, so both commands find nobody and must still let the text
  // through.
  CommandStage stage(SN_DEFAULT_CONTENT);
  story::Scenario rows;
  rows.AddFile("alone.tsv", "Command\tArg1\tText\n*Alone\nAvatarUpdate\nOtomeText\tおとめ\t一个人。\n");
  stage.scenario->Player().Load(std::move(rows));
  stage.Start("Alone");
  EXPECT_EQ(stage.Page(), "一个人。");
}

}  // namespace
}  // namespace scenario_test
