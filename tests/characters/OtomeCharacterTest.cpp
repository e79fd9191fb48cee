/*
 * Checks how the heroine turns story parameters into image paths, loads the images and shows them.
 * Parameters are read when she loads or when UpdateAvatar is called; setting one changes nothing
 * by itself. Each layer's image arrives some frames later unless it is cached, and the layers stay
 * disabled until all eight have one. The tests therefore set parameters, call UpdateAvatar where
 * needed, run frames and then look at layers and cache.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characters/HeroineStage.h"
#include "story/ParameterStore.h"

namespace characters_test {
namespace {

// Each key gets the same value in the path test, so a number in the wrong place would not show
// there; the tests that change one parameter cover the order.
const char* const kAvatarKeys[] = {"HairColor", "HairBackType", "HairFrontType", "BodyColor", "EyeColor",
                                   "EyeType",   "BrowsType",    "MouthType",     "ClothTiming", "ClothSelect",
                                   "ClothNo",   "FaceShine",    "DefaultEyeType"};

// Padding is a minimum width: three digits for most numbers, two for each of the three clothes
// numbers and none for the shine. So 7 gives Body007, clothes070707 and Shine7, while 1234 is
// written whole everywhere.
TEST(OtomeCharacterPaths, ParametersWriteThePathsWithTheirPadding) {
  struct Case {
    int value;  // every avatar parameter
    std::vector<std::string> paths;
  } cases[] = {
      {0,
       {"HairBack/hair_b_000000", "HairFront/hair_f_000000", "Body/Body000", "Eye/Eye000000", "Brows/Brows000",
        "Mouth/Mouth000", "Cloth/clothes000000", "Shine/Shine0"}},
      {1234,
       {"HairBack/hair_b_12341234", "HairFront/hair_f_12341234", "Body/Body1234", "Eye/Eye12341234",
        "Brows/Brows1234", "Mouth/Mouth1234", "Cloth/clothes123412341234", "Shine/Shine1234"}},
      {7,
       {"HairBack/hair_b_007007", "HairFront/hair_f_007007", "Body/Body007", "Eye/Eye007007", "Brows/Brows007",
        "Mouth/Mouth007", "Cloth/clothes070707", "Shine/Shine7"}},
  };
  HeroineStage stage(false);
  for (const Case& c : cases) {
    // A fresh store for each case stands apart from the scenario's own parameters. The paths are
    // computed without loading an image, so no frames need to run.
    story::ParameterStore store;
    for (const char* key : kAvatarKeys) store.DefineParameter(key, story::ParameterScope::Save, story::Value(c.value));
    auto* character = stage.world.Engine().CreateObject("Otome").AddComponent<ADV::OtomeCharacter>();
    character->ReadAvatarParams(store, ADV::AvatarParams::All);
    const auto paths = character->RelativePaths();
    EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.end()), c.paths) << c.value;
  }
}

TEST(OtomeCharacterTest, RevealsWithTheEighthLayerAndServesAnUnchangedUpdateFromTheCache) {
  HeroineStage stage;
  // Set before the first frame, so the first load already sees it. The missing image keeps the
  // count at seven, which holds back the other layers too.
  stage.Set("BrowsType", 999);  // no such image: that layer stays empty
  stage.world.RunFrames(3);
  EXPECT_EQ(stage.Shows("HairBack"), kFolder + "HairBack/hair_b_001001");
  EXPECT_EQ(stage.Shows("Brows"), "none");
  EXPECT_EQ(stage.LayersEnabled(), 0) << "seven of eight loaded: still hidden";

  stage.Set("BrowsType", 2);
  stage.character->UpdateAvatar();
  // The seven cached layers are served inside the call, but the new brows image still has to load,
  // so nothing is revealed yet.
  EXPECT_EQ(stage.LayersEnabled(), 0);
  stage.world.RunFrames(2);
  EXPECT_EQ(stage.LayersEnabled(), 8) << "the eighth image shows them all";
  EXPECT_EQ(stage.Shows("Brows"), kFolder + "Brows/Brows002");

  // Unchanged parameters: every layer is served at once, inside the call.
  for (auto parts : ADV::OtomeCharacter::Parts) stage.character->Layer(parts)->SetSprite(nullptr);
  // The sprites were cleared by hand just above and no frame runs after this call, so whatever
  // shows again came from the cache.
  stage.character->UpdateAvatar();
  for (auto parts : ADV::OtomeCharacter::Parts)
    EXPECT_EQ(stage.Shows(parts), *stage.character->Cache(parts).Path) << parts;
}

// Both loads ask for the same images. Whichever finishes first, the set has to be revealed once
// and complete.
TEST(OtomeCharacterTest, ASecondUpdateWhileTheFirstLoadsLoadsAgainAndEndsTheSame) {
  HeroineStage stage;
  stage.world.RunFrames(1);  // the loader's first load is on its way
  EXPECT_EQ(stage.Shows("Cloth"), "none");
  stage.character->UpdateAvatar();
  EXPECT_EQ(stage.Shows("Cloth"), "none") << "nothing cached yet, so nothing shows inside the call";
  stage.world.RunFrames(3);
  EXPECT_EQ(stage.LayersEnabled(), 8);
  EXPECT_EQ(stage.Shows("Cloth"), kFolder + "Cloth/clothes000000");
}

// The cached uniform is applied at once while the dress is still loading. Without a check on
// arrival the older request would finish last and overwrite the newer choice.
TEST(OtomeCharacterTest, ALoadOvertakenByACachedImageIsDropped) {
  HeroineStage stage;
  stage.world.RunFrames(3);
  ASSERT_EQ(stage.Shows("Cloth"), kFolder + "Cloth/clothes000000");
  stage.Set("ClothTiming", 1);
  stage.Set("ClothSelect", 1);
  stage.character->UpdateAvatar();  // the summer dress starts loading
  stage.Set("ClothTiming", 0);
  stage.Set("ClothSelect", 0);
  stage.character->UpdateAvatar();  // back to the uniform, which is cached
  EXPECT_EQ(stage.Shows("Cloth"), kFolder + "Cloth/clothes000000");
  stage.world.RunFrames(3);
  EXPECT_EQ(stage.Shows("Cloth"), kFolder + "Cloth/clothes000000") << "the dress arrived late and is not worn";
  // The cache has to stay with the uniform as well, or the next unchanged update would bring the
  // dress back.
  EXPECT_EQ(*stage.character->Cache("Cloth").Path, kFolder + "Cloth/clothes000000");
}

// Clothes are treated differently from the brows: the missing 090900 is logged and replaced by
// 000000, which counts as the layer's image, so all eight are revealed.
TEST(OtomeCharacterTest, AMissingCostumeFallsBackToTheDefaultClothes) {
  HeroineStage stage;
  stage.Set("ClothTiming", 9);
  stage.Set("ClothSelect", 9);
  stage.world.RunFrames(4);
  EXPECT_EQ(stage.Shows("Cloth"), kFolder + "Cloth/clothes000000");
  EXPECT_EQ(stage.LayersEnabled(), 8);
  EXPECT_TRUE(stage.world.Logged("Cloth/clothes090900"));
}

TEST(OtomeCharacterTest, LoadAvatarRunsOnceAndUpdatesFollowTheStory) {
  HeroineStage stage;
  stage.world.RunFrames(3);
  EXPECT_TRUE(stage.character->IsLoaded());
  EXPECT_EQ(stage.world.LogLines().Count("Load Avatar"), 1u);
  // The changed colour separates the two calls: LoadAvatar leaves hair 001001 in place, and
  // UpdateAvatar moves both hair layers to 003001.
  stage.Set("HairColor", 3);
  stage.character->LoadAvatar();  // a second time: nothing
  stage.world.RunFrames(3);
  EXPECT_EQ(stage.world.LogLines().Count("Load Avatar"), 1u);
  EXPECT_EQ(stage.Shows("HairFront"), kFolder + "HairFront/hair_f_001001");
  stage.character->UpdateAvatar();
  stage.world.RunFrames(3);
  EXPECT_EQ(stage.Shows("HairFront"), kFolder + "HairFront/hair_f_003001");
  EXPECT_EQ(stage.Shows("HairBack"), kFolder + "HairBack/hair_b_003001");
}

TEST(OtomeCharacterTest, NothingLoadsWithoutAScenarioEngine) {
  HeroineStage stage(false);
  // The stage's scenario pointer must not be used after this, which rules out Set as well. The
  // heroine is built afterwards, so she never finds a scenario to read from.
  stage.scenario->Owner().GetEngine().Destroy(stage.scenario->Owner());
  stage.world.RunFrames(1);
  auto& character = ADV::BuildOtomeCharacter(stage.world.Engine().CreateObject("Stage"));
  stage.world.RunFrames(5);
  // Loaded means that the load has run, not that images arrived: the body layer is still empty.
  EXPECT_TRUE(character.IsLoaded());
  EXPECT_EQ(SpriteName(character.Layer("Body")), "none");
  EXPECT_EQ(character.RelativePaths()[2], "Body/Body000") << "the fields keep their values";
}

TEST(OtomeCharacterTest, ASpecialEyeStaysSteadyAndTheDefaultEyeBlinksAgain) {
  HeroineStage stage;
  // 2-second waits (0.0), never a double blink (0.99).
  stage.Eye().SetRandomSource(Sequence({0.0, 0.99, 0.0, 0.99, 0.0, 0.99}));
  // Eye type 2 is not the default one, and the closed image is Eye000102 for the default look, so
  // a blink would visibly swap the special eye.
  stage.Set("EyeType", 2);
  stage.world.RunFrames(4);
  const std::string special = kFolder + "Eye/Eye001002";
  ASSERT_EQ(stage.Shows("Eye"), special);
  EXPECT_TRUE(stage.Eye().IsStopEyeBlink());
  // Six seconds is the longest wait between blinks, and with the 2 s waits scripted here several
  // would have come by then.
  for (int i = 0; i < 6 * 60; ++i) {
    stage.world.RunFrames(1);
    ASSERT_EQ(stage.Shows("Eye"), special) << "frame " << i;
  }

  stage.Set("EyeType", 1);
  stage.character->UpdateAvatar();
  stage.world.RunFrames(3);
  EXPECT_FALSE(stage.Eye().IsStopEyeBlink());
  int blinks = 0;
  bool wasClosed = false;
  // With 2 s waits and short closings the blinks fall near 2.0 and 4.05 s. A third can't come
  // before about 6 s, so the eye is open again at the end.
  for (int i = 0; i < 5 * 60; ++i) {
    stage.world.RunFrames(1);
    const bool closed = stage.Shows("Eye") == kFolder + "Eye/Eye000102";
    if (closed && !wasClosed) ++blinks;
    wasClosed = closed;
  }
  EXPECT_EQ(blinks, 2) << "one every two seconds";
  EXPECT_EQ(stage.Shows("Eye"), kFolder + "Eye/Eye001001");
}

TEST(OtomeCharacterTest, ExpressionsByExactName) {
  HeroineStage stage;
  stage.world.RunFrames(4);
  // The steps build on each other. The lower-case "default" proves something because the eyes are
  // still closed from the step before, and "surprise" because the mouth is not yet held. Unknown
  // names are still delivered and logged; they just change nothing.
  struct Step {
    const char* name;
    bool closed;
    bool surprised;
  } steps[] = {
      {"EyeClose", true, false}, {"default", true, false}, {"Default", false, false},
      {"surprise", false, false}, {"Surprise", false, true}, {"Default", false, false},
  };
  for (const Step& step : steps) {
    // A scenario row reaches it by the object's name: SendMessage  Otome  Expression  <name>.
    EXPECT_TRUE(stage.world.Engine().SendMessage("Otome", "Expression", step.name));
    EXPECT_EQ(stage.Eye().IsCloseEyes(), step.closed) << step.name;
    EXPECT_EQ(stage.Mouth().IsWaitSync(), step.surprised) << step.name;
    EXPECT_TRUE(stage.world.Logged(std::string("表情変更:") + step.name));
  }
  stage.world.Engine().SendMessage("Otome", "Expression", "EyeClose");
  // Eight seconds is longer than the longest wait of 6 s, so a blink that was still running would
  // have reopened the eyes.
  stage.world.Advance(8.0);
  EXPECT_EQ(stage.Shows("Eye"), kFolder + "Eye/Eye000102") << "held closed, no blink opens them";
}

}  // namespace
}  // namespace characters_test
