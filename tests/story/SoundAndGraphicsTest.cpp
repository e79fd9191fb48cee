#include <memory>

#include <gtest/gtest.h>

#include "story/GraphicManager.h"
#include "story/SoundManager.h"
#include "support/TestWorld.h"

namespace story {
namespace {

std::shared_ptr<const engine::AudioClip> Clip(const char* name, double length) {
  return std::make_shared<engine::AudioClip>(engine::AudioClip{name, length});
}

TEST(SoundManagerTest, EffectsAddUpAndFinishedOnesGoAway) {
  testing_support::TestWorld world;
  engine::SceneObject& root = world.Engine().CreateObject("Sound");
  SoundManager sound(root);
  sound.PlaySe(Clip("coin", 0.5));
  sound.PlaySe(Clip("coin", 1.0));
  EXPECT_EQ(sound.PlayingSeCount(), 2u) << "the second does not stop the first";
  world.Advance(0.6);
  sound.Update();
  EXPECT_EQ(sound.PlayingSeCount(), 1u);
  world.RunFrames(1);
  EXPECT_EQ(root.Children().size(), 1u) << "the finished source is gone";
}

TEST(SoundManagerTest, VoicesPerCharacterLabel) {
  testing_support::TestWorld world;
  engine::SceneObject& root = world.Engine().CreateObject("Sound");
  SoundManager sound(root);
  sound.RegisterClip(Clip("v1", 1.0));
  EXPECT_TRUE(sound.PlayVoice("おとめ", "v1"));
  EXPECT_FALSE(sound.PlayVoice("おとめ", "unknown"));
  EXPECT_TRUE(world.Logged("unknown voice clip 'unknown'"));
  EXPECT_TRUE(sound.IsPlayingVoice("おとめ")) << "a failed voice leaves the playing one alone";
  EXPECT_FALSE(sound.IsPlayingVoice("索雷纳"));
  sound.PlayVoice("索雷纳", Clip("v2", 0.2));
  world.Advance(0.5);
  EXPECT_TRUE(sound.IsPlayingVoice("おとめ"));
  EXPECT_FALSE(sound.IsPlayingVoice("索雷纳"));
  sound.StopVoice("おとめ");
  EXPECT_FALSE(sound.IsPlayingVoice("おとめ"));
}

TEST(GraphicManagerTest, LayersRebuildFromTheSettingsAndTheCharacterLayerClears) {
  testing_support::TestWorld world;
  engine::SceneObject& root = world.Engine().CreateObject("Layers");
  GraphicManager graphics(root);
  ASSERT_NE(graphics.CharacterLayer(), nullptr);
  EXPECT_EQ(graphics.Layers().size(), GraphicManager::DefaultLayerSettings().size());
  graphics.CharacterLayer()->CreateChild("おとめ");
  graphics.CharacterLayer()->CreateChild("索雷纳");
  graphics.Layer("Bg")->CreateChild("Rain");
  graphics.ClearCharacterLayer();
  EXPECT_TRUE(graphics.CharacterLayer()->Children().empty());
  EXPECT_EQ(graphics.Layer("Bg")->Children().size(), 1u) << "only the character layer group is cleared";

  graphics.SetLayerSettings({"Bg", "", "Character", "Bg", "Front"});
  EXPECT_TRUE(world.Logged("layer setting '' is empty or repeated"));
  EXPECT_EQ(graphics.LayerSettings(), (std::vector<std::string>{"Bg", "Character", "Front"}));
  EXPECT_EQ(graphics.Layer("Front"), nullptr) << "settings apply at the next rebuild";
  graphics.RebuildLayers();
  ASSERT_NE(graphics.Layer("Front"), nullptr);
  EXPECT_EQ(graphics.Layer("Sprite"), nullptr);
  EXPECT_TRUE(graphics.Layer("Bg")->Children().empty()) << "a rebuild starts the layers empty";
  EXPECT_EQ(root.Children().size(), 3u);
}

}  // namespace
}  // namespace story
