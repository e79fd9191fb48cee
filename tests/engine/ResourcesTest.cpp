// Templates and resources: instantiation with wired fields, loads that complete in a later frame,
// and paths that stay inside the content folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Texture.h"
#include "engine/UI.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// SN_TEST_DATA has to be defined by the build as the path of the test data folder.
const std::filesystem::path kContent = std::filesystem::path(SN_TEST_DATA) / "engine" / "content";

// Notes in its creation call what its wired fields hold.
class DialogProbe : public Component {
  SN_COMPONENT(DialogProbe)
 public:
  // The names given here are the ones TemplateBuilder::Wire looks up, so they must match the
  // strings in BuildDialog. The vector is registered once, and its elements are addressed by
  // index.
  static void DescribeFields(FieldRegistrar<DialogProbe>& r) {
    r.Field("_btnYes", &DialogProbe::_btnYes)
        .Field("_txtTitle", &DialogProbe::_txtTitle)
        .Field("_icons", &DialogProbe::_icons);
  }
  // Records the state at the moment of creation. If wiring happened after this call, the button
  // would be missing and the icon count would be 0, even though the fields look right later.
  void OnCreate() override {
    sawButton = _btnYes.Get() != nullptr;
    // The placeholder tells an unwired title from one that is wired but empty.
    sawTitle = _txtTitle ? _txtTitle->GetText() : "(none)";
    sawIcons = _icons.size();
  }
  Handle<Button> _btnYes;
  Handle<Text> _txtTitle;
  std::vector<Handle<SceneObject>> _icons;
  bool sawButton = false;
  std::string sawTitle;
  size_t sawIcons = 0;
};

// Builds one dialog tree: first the objects and components, then the links from the probe's fields
// to them by path. It runs for each instance, so each copy gets links into its own tree.
void BuildDialog(TemplateBuilder& b) {
  auto* dialog = b.Add<DialogProbe>(b.Root());
  b.Add<Button>("Buttons/Yes");
  b.Add<Text>("Title", "体力不足");
  b.Child("Icons/0");
  b.Child("Icons/1");
  b.Wire(*dialog, "_btnYes", "Buttons/Yes");
  b.Wire(*dialog, "_txtTitle", "Title");
  // Wiring the indices 0 and 1 is what gives the vector its two elements.
  b.Wire(*dialog, "_icons[0]", "Icons/0");
  b.Wire(*dialog, "_icons[1]", "Icons/1");
}

struct AdsConfig {
  bool IsShowable = true;
  std::vector<std::string> Ids;
};
// at() throws when the key is missing and get_to() when the type is wrong. That exception is how a
// configuration that does not fit its struct is noticed. The function must stay in the namespace
// of the struct, where the JSON library finds it by argument-dependent lookup.
void from_json(const nlohmann::json& j, AdsConfig& a) {
  j.at("IsShowable").get_to(a.IsShowable);
  j.at("Ids").get_to(a.Ids);
}
struct CountConfig {
  int Count = 0;
};
void from_json(const nlohmann::json& j, CountConfig& c) { j.at("Count").get_to(c.Count); }

class ResourcesTest : public ::testing::Test {
 protected:
  ResourcesTest() {
    world.SetContentRoot(kContent);
    engine.Services().resources = &resources;
    resources.RegisterTemplate("Prefabs/Dialog", BuildDialog);
  }
  // The order of these members matters: the engine reference comes from the world, and the
  // resources need the engine. On destruction the resources go first, while the engine still
  // exists.
  TestWorld world;
  Engine& engine = world.Engine();
  Resources resources{engine};
};

TEST_F(ResourcesTest, InstanceIsNamedCloneAndSeesItsFieldsWhenCreated) {
  auto& layer = engine.CreateObject("SystemUi");
  auto templ = resources.Load("Prefabs/Dialog");
  ASSERT_TRUE(templ);
  SceneObject* dialog = resources.Instantiate(templ, &layer);
  ASSERT_TRUE(dialog);
  // The name is the last part of the template path followed by "(Clone)".
  EXPECT_EQ(dialog->Name(), "Dialog(Clone)");
  EXPECT_EQ(dialog->Parent(), &layer);
  auto* probe = dialog->GetComponent<DialogProbe>();
  ASSERT_TRUE(probe);
  EXPECT_TRUE(probe->sawButton);
  EXPECT_EQ(probe->sawTitle, "体力不足");
  EXPECT_EQ(probe->sawIcons, 2u);
  // The wired handle must lead to the button inside this copy.
  EXPECT_EQ(probe->_btnYes.Get(), dialog->Find("Buttons/Yes")->GetComponent<Button>());

  // Each copy is its own tree; without a parent it is a root of the active scene.
  SceneObject* second = resources.Instantiate(templ);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Parent(), nullptr);
  EXPECT_NE(second->GetComponent<DialogProbe>()->_btnYes.Get(), probe->_btnYes.Get());
}

TEST_F(ResourcesTest, AsyncLoadCompletesInTheInputPhaseOfALaterFrame) {
  struct Case {
    const char* name;
    // Each case gets the function that starts the load and runs it at its own point of the frame.
    std::function<void(std::function<void()>)> from;  // where the load is started
  };
  const std::vector<Case> cases = {
      {"between frames", [](std::function<void()> start) { start(); }},
      {"from queued input", [this](std::function<void()> start) { engine.QueueInput(engine.Scope(), start); }},
      {"from a posted completion", [this](std::function<void()> start) { engine.Post(engine.Scope(), start); }},
      {"from a due timer", [this](std::function<void()> start) { engine.AddTimer(engine.Scope(), 0, start); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // -1 means that it never happened, so the checks below can tell a start that did not run from
    // one in frame 0.
    int64_t startedIn = -1, doneIn = -1;
    FramePhase donePhase = FramePhase::Idle;
    TemplatePtr result;
    c.from([&] {
      startedIn = engine.Time().frameCount;
      auto op = resources.LoadAsync("Prefabs/Dialog");
      EXPECT_FALSE(op.IsDone()) << "never complete inside the call";
      // The operation is captured by value because the local one ends with the enclosing function,
      // frames before this callback runs. The references are fine, as those variables live until
      // the end of the loop round.
      op.OnDone([&, op] {
        doneIn = engine.Time().frameCount;
        donePhase = engine.Phase();
        result = op.Result();
      });
    });
    world.RunFrames(3);
    ASSERT_GE(startedIn, 0);
    // Strictly later, even for a load started from queued input: it must not finish in the input
    // phase of the frame it started in.
    EXPECT_GT(doneIn, startedIn);
    EXPECT_EQ(donePhase, FramePhase::Input);
    EXPECT_TRUE(result);
  }
}

TEST_F(ResourcesTest, UnknownOrRefusedPathsGiveNothingAndALogLine) {
  struct Case {
    std::string path;
    const char* logged;
  };
  // "Prefabs/../../Dialog" goes one level down and two up, so it ends above the content folder
  // although it starts inside. The empty path is refused as well, while an unknown name inside the
  // folder gets a message of its own.
  const std::vector<Case> cases = {
      {"Prefabs/Missing", "[Resources]no template at Prefabs/Missing"},
      {"../x", "refused path outside the content folder: ../x"},
      {"/etc/passwd", "refused path outside the content folder: /etc/passwd"},
      {"Prefabs/../../Dialog", "refused path outside the content folder: Prefabs/../../Dialog"},
      {"", "refused path outside the content folder: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    world.LogLines().Clear();
    EXPECT_EQ(resources.Load(c.path), nullptr);
    EXPECT_TRUE(world.Logged(c.logged));
    // A refused load still completes, with an empty result, so a caller waiting for it is not left
    // hanging.
    auto op = resources.LoadAsync(c.path);
    world.RunFrames(2);
    ASSERT_TRUE(op.IsDone());
    EXPECT_EQ(op.Result(), nullptr);
    // Instantiating an empty result gives null again, so a failed load can be passed straight on.
    EXPECT_EQ(resources.Instantiate(op.Result()), nullptr);
  }
  // The same refusals hold for texts, configurations and images.
  for (const std::string path : {"../x", "/etc/passwd", "../../../etc/passwd"}) {
    SCOPED_TRACE(path);
    world.LogLines().Clear();
    EXPECT_FALSE(resources.LoadText(path));
    EXPECT_FALSE(resources.LoadConfig(path));
    EXPECT_EQ(resources.LoadTexture(path), nullptr);
    // One refusal from each of the three loaders. The log was cleared at the start of the round,
    // so earlier paths do not count.
    EXPECT_EQ(world.LogLines().Count("refused path outside the content folder"), 3u);
  }
}

TEST_F(ResourcesTest, BuildThatThrowsLeavesNothingBehind) {
  resources.RegisterTemplate("Prefabs/Faulty", [](TemplateBuilder& b) {
    // Part of the tree exists when the exception is thrown. It has to be removed again, and the
    // exception must not leave Instantiate.
    b.Child("Half/Built");
    throw std::runtime_error("wiring broke");
  });
  auto& layer = engine.CreateObject("SystemUi");
  EXPECT_EQ(resources.Instantiate(resources.Load("Prefabs/Faulty"), &layer), nullptr);
  EXPECT_TRUE(world.Logged("[Resources]template Prefabs/Faulty failed to build: wiring broke"));
  EXPECT_TRUE(layer.Children().empty());
}

TEST_F(ResourcesTest, TextsAndConfigurationsComeFromTheResourcesFolder) {
  auto ids = resources.LoadText("AndroidConfig/SHADLocalData");
  ASSERT_TRUE(ids);
  // The text arrives unchanged, including its final line break.
  EXPECT_EQ(*ids, "ca-app-pub-0000000000000000/1111111111\nca-app-pub-0000000000000000/2222222222\n");
  EXPECT_TRUE(resources.LoadText("Config/Ads")) << "a .json file is a text too";
  EXPECT_FALSE(resources.LoadText("AndroidConfig/Missing"));
  EXPECT_TRUE(world.Logged("[Resources]no text resource Resources/AndroidConfig/Missing"));

  auto async = resources.LoadTextAsync("AndroidConfig/SHADLocalData");
  EXPECT_FALSE(async.IsDone());
  // A load started between frames is finished after a single frame.
  world.RunFrames(1);
  ASSERT_TRUE(async.IsDone());
  EXPECT_EQ(async.Result(), ids);

  auto config = resources.LoadConfig("Config/Ads");
  ASSERT_TRUE(config);
  EXPECT_EQ((*config)["IsShowable"], false);
  EXPECT_FALSE(resources.LoadConfig("Config/Broken"));
  EXPECT_TRUE(
      world.LogLines().Contains(LogLevel::Error, "[Resources]broken configuration Resources/Config/Broken.json"));


  auto typed = resources.LoadConfigAs<AdsConfig>("Config/Ads");
  ASSERT_TRUE(typed);
  // The struct starts with true, so false can only have come from the file.
  EXPECT_FALSE(typed->IsShowable);
  EXPECT_EQ(typed->Ids, (std::vector<std::string>{"a", "b"}));
  // The same file has no usable Count, so the conversion fails. The result is empty and the error
  // names the file, unlike a file that is not valid JSON, which is reported as broken.
  EXPECT_FALSE(resources.LoadConfigAs<CountConfig>("Config/Ads"));
  EXPECT_TRUE(
      world.LogLines().Contains(LogLevel::Error, "[Resources]configuration Resources/Config/Ads.json does not fit"));
}

// Uses a content folder inside the world's data folder, because these tests write their own
// images, some of them while running.
class ImageResourcesTest : public ::testing::Test {
 protected:
  ImageResourcesTest() {
    root = world.DataDir() / "content";
    std::filesystem::create_directories(root / "Otome_2/Texture/Tips");
    // Width and height differ, so swapping them would be noticed.
    Texture red(3, 2, "tip");
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) red.SetPixel(x, y, Color{1, 0, 0, 1});
    // EXPECT is used because the ASSERT macros return from the function with a value, which a
    // constructor cannot do.
    EXPECT_TRUE(WritePng(red, root / "Otome_2/Texture/Tips/Png.png"));
    EXPECT_TRUE(WriteJpeg(red, root / "Otome_2/Texture/Tips/Jpg.jpg"));
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // anything loads it.
    std::ofstream(root / "Otome_2/Texture/Tips/Broken.png") << "not an image";
    world.SetContentRoot(root);
    engine.Services().resources = &resources;
  }
  TestWorld world;
  Engine& engine = world.Engine();
  std::filesystem::path root;
  Resources resources{engine};
};

TEST_F(ImageResourcesTest, ImagesLoadByPathWithoutExtensionAndAreCached) {
  // The extension may be left out for both formats, and a path that already has one works too.
  for (const char* path : {"Otome_2/Texture/Tips/Png", "Otome_2/Texture/Tips/Jpg", "Otome_2/Texture/Tips/Png.png"}) {
    SCOPED_TRACE(path);
    auto texture = resources.LoadTexture(path);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 3);
    EXPECT_EQ(texture->Height(), 2);
    // The same texture object is returned, not an equal copy.
    EXPECT_EQ(resources.LoadTexture(path), texture) << "cached by path";
  }
  auto sprite = resources.LoadSprite("Otome_2/Texture/Tips/Png");
  ASSERT_TRUE(sprite);
  // The sprite covers the whole 3 by 2 image with its pivot in the middle, and it shares the
  // cached texture.
  EXPECT_EQ(sprite->rect, (Rect{0, 0, 3, 2}));
  EXPECT_EQ(sprite->pivot, (Vector2{0.5f, 0.5f}));
  EXPECT_EQ(sprite->texture, resources.LoadTexture("Otome_2/Texture/Tips/Png"));
}

TEST_F(ImageResourcesTest, MissingOrBrokenImagesAreLoggedAndTriedAgain) {
  EXPECT_EQ(resources.LoadTexture("Otome_2/Texture/Tips/Broken"), nullptr);
  EXPECT_TRUE(world.LogLines().Contains(LogLevel::Error, "[Resources]cannot read image Otome_2/Texture/Tips/Broken"));
  // The failure must not be remembered. If the cache kept an empty entry for this path, the load
  // after the file arrives would still give nothing.
  EXPECT_EQ(resources.LoadSprite("Otome_2/Texture/Tips/Later"), nullptr);
  EXPECT_TRUE(world.Logged("[Resources]no image at Otome_2/Texture/Tips/Later"));

  // The file arrives (a download, say): the next load finds it.
  Texture one(1, 1);
  ASSERT_TRUE(WritePng(one, root / "Otome_2/Texture/Tips/Later.png"));
  auto op = resources.LoadSpriteAsync("Otome_2/Texture/Tips/Later");
  EXPECT_FALSE(op.IsDone());
  world.RunFrames(1);
  ASSERT_TRUE(op.IsDone());
  ASSERT_TRUE(op.Result());
  EXPECT_EQ(op.Result()->rect.width, 1);
}

TEST(ResourcesLifetimeTest, LoadsPendingWhenTheResourcesGoCompleteEmpty) {
  TestWorld world;
  auto resources = std::make_unique<Resources>(world.Engine());
  // The template is registered so that the empty result comes from the resources being gone, not
  // from an unknown path.
  resources->RegisterTemplate("Prefabs/Dialog", BuildDialog);
  auto op = resources->LoadAsync("Prefabs/Dialog");
  // The load is still pending here. The operation outlives the resources and must complete empty
  // in the next frame, without touching them.
  resources.reset();
  world.RunFrames(1);
  ASSERT_TRUE(op.IsDone());
  EXPECT_EQ(op.Result(), nullptr);
}

}  // namespace
