/*
 * Checks sound playback, stored settings and graphic layers against a TestWorld built afresh in
 * each test. The managers hang their work under a scene object passed to them, so the tests judge
 * them both by their own queries and by the children found under that root. Time passes when a
 * test calls Advance or RunFrames, which lets clip lengths decide exactly what should still be
 * playing. The settings test joins the parts: values go from preferences into StoryConfig, then on
 * to the player and the sound groups.
 */
#include <memory>

#include <gtest/gtest.h>

#include "story/GraphicManager.h"
#include "story/ScenarioPlayer.h"
#include "story/SoundManager.h"
#include "story/StoryConfig.h"
#include "story/AdvEngine.h"
#include "story/ParameterStore.h"
#include "engine/MemoryPreferences.h"
#include "support/TestWorld.h"

namespace story {
namespace {

// The length is in the same unit as TestWorld::Advance, so a clip of 0.5 has ended after
// Advance(0.6) while one of 1.0 has not.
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
  // Update must run before the count is read, and a frame must follow before the root's children
  // are counted: the test expects the finished source's object to be gone only by then.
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
  // This overload takes the clip itself, so "v2" needs no RegisterClip. After the 0.5 advance, v2
  // (0.2) has ended and v1 (1.0) has not, which shows that each label keeps its own voice.
  sound.PlayVoice("索雷纳", Clip("v2", 0.2));
  world.Advance(0.5);
  EXPECT_TRUE(sound.IsPlayingVoice("おとめ"));
  EXPECT_FALSE(sound.IsPlayingVoice("索雷纳"));
  sound.StopVoice("おとめ");
  EXPECT_FALSE(sound.IsPlayingVoice("おとめ"));
}

// Each group's volume reaches what plays now and what starts later, and no other group.
TEST(SoundManagerTest, GroupVolumesReachPlayingAndLaterSources) {
  testing_support::TestWorld world;
  engine::SceneObject& root = world.Engine().CreateObject("Sound");
  SoundManager sound(root);
  sound.PlaySe(Clip("coin", 5.0));
  sound.PlayVoice("おとめ", Clip("v1", 5.0));
  // Shorter than the 1.5 advanced below, so the music can still be playing then only if it loops.
  // The 5.0 clips merely have to outlast the volume checks.
  sound.PlayBgm(Clip("theme", 1.0));
  sound.SetVolume(SoundGroup::Se, 0.5f);
  sound.SetVolume(SoundGroup::Bgm, 0.25f);
  sound.SetVolume(SoundGroup::Voice, 2.0f);  // clamped
  sound.PlaySe(Clip("bell", 5.0));
  // Finds a source by its object's name. The fallback of -1 lies outside the expected volumes, so
  // a missing or renamed object fails the check instead of passing as silent.
  auto volumeOf = [&root](const std::string& name) {
    for (engine::SceneObject* child : root.Children())
      if (child->Name() == name) return child->GetComponent<engine::AudioSource>()->Volume();
    return -1.0f;
  };
  EXPECT_FLOAT_EQ(volumeOf("Se:coin"), 0.5f);
  EXPECT_FLOAT_EQ(volumeOf("Se:bell"), 0.5f);
  EXPECT_FLOAT_EQ(volumeOf("Bgm"), 0.25f);
  EXPECT_FLOAT_EQ(volumeOf("Voice:おとめ"), 1.0f);
  world.Advance(1.5);
  EXPECT_TRUE(sound.IsPlayingBgm()) << "the music loops";
  sound.StopAll();
  EXPECT_FALSE(sound.IsPlayingBgm());
}

// Stored settings out of range or not numbers are brought back into range, with a warning.
TEST(StoryConfigTest, StoredValuesAreClampedAndAppliedToThePlayerAndTheSound) {
  testing_support::TestWorld world;
  engine::MemoryPreferences preferences;
  preferences.SetFloat("QuillConfig.TextSpeed", 500.0f);
  preferences.SetFloat("QuillConfig.AutoPageDelay", 1.5f);
  preferences.SetString("QuillConfig.VoiceVolume", "loud");
  StoryConfig config;
  config.Load(preferences);
  EXPECT_FLOAT_EQ(config.Get(ConfigItem::TextSpeed), 100.0f);
  EXPECT_TRUE(world.Logged("\"QuillConfig.TextSpeed\" 500 is out of range; 100 is used"));
  EXPECT_FLOAT_EQ(config.Get(ConfigItem::AutoPageDelay), 1.5f);
  EXPECT_FLOAT_EQ(config.Get(ConfigItem::SoundVolume), 1.0f) << "missing: the default";
  EXPECT_FLOAT_EQ(config.Get(ConfigItem::VoiceVolume), 1.0f) << "a text: the default";
  // The sum may differ from 0.3f in its last bits; EXPECT_FLOAT_EQ accepts a difference of up to 4
  // ULPs.
  EXPECT_FLOAT_EQ(config.Set(ConfigItem::SoundVolume, 0.1f + 0.1f + 0.1f), 0.3f);

  engine::SceneObject& root = world.Engine().CreateObject("Sound");
  SoundManager sound(root);
  ParameterStore store;
  AdvEngine engine(store);
  config.ApplyTo(engine.Player(), sound);
  EXPECT_DOUBLE_EQ(engine.Player().TypingSpeed(), 100.0);
  EXPECT_DOUBLE_EQ(engine.Player().AutoAdvanceDelay(), 1.5);
  EXPECT_FLOAT_EQ(sound.Volume(SoundGroup::Se), 0.3f);

  // SoundVolume is what proves the save: it was missing from the preferences, so without Save it
  // would read back as the default 1.0, not 0.3. TextSpeed would match anyway, as 500 would be
  // clamped to 100 again.
  StoryConfig reread;
  config.Save(preferences);
  reread.Load(preferences);
  for (const auto& info : StoryConfig::Items()) EXPECT_FLOAT_EQ(reread.Get(info.item), config.Get(info.item)) << info.key;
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

  // The empty name and the second "Bg" are dropped and the rest keep their order, leaving three
  // names. The live layers stay as they are until RebuildLayers.
  graphics.SetLayerSettings({"Bg", "", "Character", "Bg", "Front"});
  EXPECT_TRUE(world.Logged("layer setting '' is empty or repeated"));
  EXPECT_EQ(graphics.LayerSettings(), (std::vector<std::string>{"Bg", "Character", "Front"}));
  EXPECT_EQ(graphics.Layer("Front"), nullptr) << "settings apply at the next rebuild";
  graphics.RebuildLayers();
  ASSERT_NE(graphics.Layer("Front"), nullptr);
  EXPECT_EQ(graphics.Layer("Sprite"), nullptr);
  EXPECT_TRUE(graphics.Layer("Bg")->Children().empty()) << "a rebuild starts the layers empty";
  // Three children for three settings: the layers from before the rebuild must have left the root
  // already, without a frame being run.
  EXPECT_EQ(root.Children().size(), 3u);
}

}  // namespace
}  // namespace story
