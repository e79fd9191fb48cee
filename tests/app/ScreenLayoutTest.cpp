// Every screen the game builds is laid out on the portrait design screen: whatever shows something
// or takes taps has a rectangle of its own inside the screen, and no two controls that are on
// screen together overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/Host.h"
#include "engine/Layout.h"
#include "engine/SpriteRenderer.h"
#include "engine/UI.h"
#include "support/TestWorld.h"

namespace {

using engine::Rect;
using engine::SceneObject;

bool ShowsOrTakesTaps(const SceneObject& o) {
  return o.GetComponent<engine::Graphic>() || o.GetComponent<engine::Text>() ||
         o.GetComponent<engine::Selectable>() || o.GetComponent<engine::SpriteRenderer>();
}

bool IsControl(const SceneObject& o) {
  auto* control = o.GetComponent<engine::Selectable>();
  return control && control->Enabled();
}

std::string PathOf(const SceneObject& o) {
  return o.Parent() ? PathOf(*o.Parent()) + "/" + o.Name() : o.Name();
}

struct Control {
  std::string path;
  Rect rect;
};

// Checks the active objects under the root; collects its active controls.
void Walk(const SceneObject& o, std::vector<std::string>& problems, std::vector<Control>& controls) {
  if (!o.ActiveInHierarchy()) return;
  if (ShowsOrTakesTaps(o)) {
    const Rect r = engine::WorldRect(o);
    constexpr float kSlack = 0.5f;
    if (!o.GetComponent<engine::RectTransform>())
      problems.push_back(PathOf(o) + " has no rectangle of its own");
    else if (r.width < 1 || r.height < 1 || r.x < -kSlack || r.y < -kSlack ||
             r.x + r.width > engine::kDesignWidth + kSlack || r.y + r.height > engine::kDesignHeight + kSlack)
      problems.push_back(PathOf(o) + " at " + std::to_string(r.x) + "," + std::to_string(r.y) + " size " +
                         std::to_string(r.width) + "x" + std::to_string(r.height) + " is not inside the screen");
    if (IsControl(o)) controls.push_back({PathOf(o), r});
  }
  for (SceneObject* child : o.Children()) Walk(*child, problems, controls);
}

void CheckOverlaps(const std::vector<Control>& controls, std::vector<std::string>& problems) {
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const Rect& a = controls[i].rect;
      const Rect& b = controls[j].rect;
      const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
      const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
      if (w > 0.5f && h > 0.5f) problems.push_back(controls[i].path + " overlaps " + controls[j].path);
    }
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += "\n  " + l;
  return out;
}

class ScreenLayoutTest : public ::testing::Test {
 protected:
  ScreenLayoutTest() {
    options.content = SN_DEFAULT_CONTENT;
    options.data = scratch.DataDir() / "host";
    options.time = app::TimeSource::Virtual;
  }
  void StartGame() {
    host.emplace(options);
    host->Start();
    for (int i = 0; i < 10; ++i) host->Step();
  }

  testing_support::TestWorld scratch;  // a fresh temporary data directory
  app::HostOptions options;
  std::optional<app::Host> host;
};

TEST_F(ScreenLayoutTest, EveryTemplateFitsTheScreenAndKeepsItsControlsApartAndClearOfTheHeaderAndBanner) {
  StartGame();
  engine::Resources& resources = host->Resources();
  const std::vector<std::string> paths = resources.TemplatePaths();
  ASSERT_GT(paths.size(), 10u) << "the game's templates are registered";

  // The bar stays at the top of most screens; what they add must leave its buttons free.
  SceneObject& bar = host->Engine().CreateObject("Bar");
  ASSERT_NE(resources.Instantiate(resources.Load("Prefabs/Header"), &bar), nullptr);
  std::vector<std::string> ignored;
  std::vector<Control> headerControls;
  Walk(bar, ignored, headerControls);
  ASSERT_EQ(headerControls.size(), 2u) << "the calendar and recovery buttons";

  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    SceneObject& screen = host->Engine().CreateObject("Screen");
    SceneObject* copy = resources.Instantiate(resources.Load(path), &screen);
    ASSERT_NE(copy, nullptr);
    std::vector<std::string> problems;
    std::vector<Control> controls;
    Walk(screen, problems, controls);
    // A screen or panel over the whole screen shares it with the header; a bar or a list's item
    // is only checked on its own.
    if (engine::WorldRect(*copy) == engine::DesignScreen()) {
      // The advert banner stands over the bottom band of every screen.
      for (const Control& c : controls)
        if (c.rect.y + c.rect.height > engine::kDesignHeight - engine::kBannerHeight + 0.5f)
          problems.push_back(c.path + " lies under the advert banner at the bottom");
      controls.insert(controls.end(), headerControls.begin(), headerControls.end());
    }
    CheckOverlaps(controls, problems);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
    screen.Destroy();
    host->Step();
  }
}

// What is on screen now, all of it at once; of the controls, only those the player can reach: the
// ones drawn after the last full-screen object that catches taps (a dialog's dimmer).
std::vector<std::string> SceneProblems(engine::Engine& engine) {
  std::vector<std::string> problems;
  std::vector<Control> controls;
  for (engine::Scene* scene : engine.LoadedScenes())
    for (SceneObject* root : scene->Roots()) Walk(*root, problems, controls);
  const auto placed = engine::PlaceAll(engine);
  std::vector<std::string> reachable;
  for (const engine::PlacedObject& p : placed) {
    if (engine::CatchesTaps(*p.object) && engine::TapReaches(*p.object) && p.rect == engine::DesignScreen())
      reachable.clear();
    if (IsControl(*p.object)) reachable.push_back(PathOf(*p.object));
  }
  std::erase_if(controls, [&](const Control& c) { return std::find(reachable.begin(), reachable.end(), c.path) == reachable.end(); });
  CheckOverlaps(controls, problems);
  return problems;
}

engine::Vector2 Centre(const SceneObject& o) {
  const Rect r = engine::WorldRect(o);
  return {r.x + r.width / 2, r.y + r.height / 2};
}

TEST_F(ScreenLayoutTest, TheGameIsPlayedByTapsAtTheButtonsPlacesFromTheTitleToTheHub) {
  StartGame();
  for (int i = 0; i < 150; ++i) host->Step();  // the logo has played
  engine::Engine& engine = host->Engine();
  SceneObject* title = engine.FindObject("Title");
  ASSERT_TRUE(title && title->ActiveInHierarchy()) << "the title is on screen";
  EXPECT_TRUE(SceneProblems(engine).empty()) << Joined(SceneProblems(engine));

  // The title's main button, tapped where it is drawn, leads to the hub under the header.
  SceneObject* start = title->Find("MainGame");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(engine::TapAt(engine, Centre(*start)), start);
  for (int i = 0; i < 10; ++i) host->Step();
  SceneObject* hub = engine.FindObject("StartSelectPanel");
  ASSERT_TRUE(hub && hub->ActiveInHierarchy()) << "the hub opened";
  EXPECT_FALSE(title->ActiveInHierarchy());
  SceneObject* resume = hub->Find("Continue");
  SceneObject* calendar = engine.FindObject("Calendar");
  ASSERT_TRUE(resume && calendar);

  // The login bonus greets the player over the hub: nothing under it takes a tap.
  SceneObject* login = engine.FindObject("DialogLogin(Clone)");
  ASSERT_NE(login, nullptr);
  EXPECT_TRUE(SceneProblems(engine).empty()) << Joined(SceneProblems(engine));
  EXPECT_NE(engine::HitTest(engine, Centre(*resume)), resume);
  EXPECT_NE(engine::HitTest(engine, Centre(*calendar)), calendar);
  SceneObject* close = login->Find("Buttons/No");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(engine::TapAt(engine, Centre(*close)), close);
  for (int i = 0; i < 90; ++i) host->Step();
  EXPECT_EQ(engine.FindObject("DialogLogin(Clone)"), nullptr) << "the dialog closed";

  // Then the hub and the header drawn under it both take taps where they are drawn.
  EXPECT_TRUE(SceneProblems(engine).empty()) << Joined(SceneProblems(engine));
  EXPECT_EQ(engine::HitTest(engine, Centre(*resume)), resume);
  EXPECT_EQ(engine::HitTest(engine, Centre(*calendar)), calendar);
}

TEST_F(ScreenLayoutTest, TheGamesSceneFitsTheScreenWithTheHeroineFullHeightBehindThePanels) {
  StartGame();
  EXPECT_TRUE(SceneProblems(host->Engine()).empty()) << Joined(SceneProblems(host->Engine()));

  // Her eight layers lie on one rectangle in the middle of the screen, below the header.
  SceneObject* heroine = host->Engine().FindObject("Otome");
  ASSERT_NE(heroine, nullptr);
  const Rect her = engine::WorldRect(*heroine);
  EXPECT_NEAR(her.x + her.width / 2, engine::kDesignWidth / 2, 0.5f);
  EXPECT_GE(her.y, 120.0f);
  EXPECT_GT(her.height, engine::kDesignHeight / 2) << "she stands full height";
  EXPECT_NEAR(her.height / her.width, 1.5f, 0.01f) << "at her art's proportions";
  int layers = 0;
  for (SceneObject* layer : heroine->Children())
    if (layer->GetComponent<engine::SpriteRenderer>()) {
      ++layers;
      const Rect r = engine::WorldRect(*layer);
      EXPECT_NEAR(r.x + r.width / 2, her.x + her.width / 2, 0.5f) << layer->Name();
      EXPECT_NEAR(r.y + r.height / 2, her.y + her.height / 2, 0.5f) << layer->Name();
    }
  EXPECT_EQ(layers, 8);
}

}  // namespace
