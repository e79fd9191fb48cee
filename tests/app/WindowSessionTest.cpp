// The game in a real window under Xvfb, played with the session commands click, key and
// screenshot, and its screenshots checked against what the layout says: the title's button drawn
// in its rectangle, the login bonus dialog darkening the hub and stopping clicks under it, the
// story's Chinese text inside its box, the heroine's top layer inside hers, black letter-box bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <map>
#include <string>
#include <tuple>

#include "app/SessionRunner.h"
#include "dialogs/LoginDialog.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Layout.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"
#include "engine/UI.h"
#include "game/QuillUguiTitle.h"
#include "game/StartSelectPanel.h"
#include "story/AdvEngineComponent.h"
#include "story/MessageWindow.h"
#include "support/Xvfb.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::Rect;
using engine::Vector2;

float Brightness(Color c) { return (c.r + c.g + c.b) / 3.0f; }
bool Same(Color a, Color b, float tolerance = 2.5f / 255.0f) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class WindowSessionTest : public ::testing::Test {
 protected:
  void Open(int width, int height) {
    testing_support::XvfbServer& server = testing_support::SharedXvfb();
    if (!server.Running()) GTEST_SKIP() << "no window test: " << server.Why();
    dir = fs::temp_directory_path() / ("starnotes-window-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    app::HostOptions options;
    options.content = SN_DEFAULT_CONTENT;
    options.data = dir / "data";
    options.time = app::TimeSource::Virtual;
    app::SessionOptions session;
    session.window = true;
    session.windowWidth = width;
    session.windowHeight = height;
    player = std::make_unique<app::SessionPlayer>(options, transcript, session);
  }
  void TearDown() override {
    player.reset();
    if (!dir.empty() && !HasFailure()) fs::remove_all(dir);  // kept to be looked at
  }
  void Run(const std::string& line) {
    const auto result = player->Execute(line);
    ASSERT_EQ(result.outcome, app::SessionPlayer::Outcome::Done) << line << ": " << result.message;
  }
  engine::Engine& Engine() { return player->CurrentHost().Engine(); }
  std::shared_ptr<engine::Texture> Shot(const std::string& name) {
    const fs::path file = dir / (name + ".png");
    Run("screenshot " + file.string());
    std::string error;
    auto picture = engine::LoadImageFile(file, &error);
    EXPECT_TRUE(picture) << error;
    return picture;
  }
  engine::LetterBox Box() { return player->WindowLetterBox().value_or(engine::LetterBox{}); }
  Rect InWindow(const engine::SceneObject& object) { return Box().ToWindow(engine::WorldRect(object)); }
  void ClickOn(const engine::SceneObject& object) {
    const Rect r = InWindow(object);
    Run("click " + std::to_string(static_cast<int>(r.x + r.width / 2)) + " " +
        std::to_string(static_cast<int>(r.y + r.height / 2)));
  }
  template <class T>
  engine::SceneObject* Held(const char* field) {
    auto* owner = Engine().FindComponentOfType<T>();
    if (!owner) return nullptr;
    engine::Object* target = engine::GetFieldTarget(*owner, field);
    if (auto* c = dynamic_cast<engine::Component*>(target)) return &c->Owner();
    return dynamic_cast<engine::SceneObject*>(target);
  }

  fs::path dir;
  std::ostringstream transcript;
  std::unique_ptr<app::SessionPlayer> player;
};

TEST_F(WindowSessionTest, FromTheTitleThroughTheLoginBonusIntoTheStory) {
  Open(540, 960);
  if (IsSkipped()) return;
  Run("screenshot " + (dir / "first.png").string());  // the window opens
  Run("wait 6");                                         // the logo plays, the title shows

  // The title's button is drawn in the rectangle its layout gives: hiding it changes the picture
  // there and nowhere else.
  engine::SceneObject* start = Held<ADV::QuillUguiTitle>("_btnMainGame");
  ASSERT_TRUE(start && start->ActiveInHierarchy()) << transcript.str();
  // The screens' portrait layouts are their own piece of work; without them there is no place to
  // click at.
  if (!start->GetComponent<engine::RectTransform>()) GTEST_SKIP() << "the title's button has no layout yet";
  const Rect button = InWindow(*start);
  auto withButton = Shot("title");
  start->SetActive(false);
  auto without = Shot("title-without-button");
  start->SetActive(true);
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  for (int y = 0; y < withButton->Height(); ++y)
    for (int x = 0; x < withButton->Width(); ++x)
      if (!Same(withButton->GetPixel(x, y), without->GetPixel(x, y), 0.0f)) {
        minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
      }
  ASSERT_GE(maxX, 0) << "the button is drawn";
  EXPECT_NEAR(minX, button.x, 2.0f);
  EXPECT_NEAR(minY, button.y, 2.0f);
  EXPECT_NEAR(maxX + 1, button.x + button.width, 2.0f);
  EXPECT_NEAR(maxY + 1, button.y + button.height, 2.0f);

  // Into the hub, which greets the player with the login bonus over a dimmed screen.
  ClickOn(*start);
  Run("wait 1");
  auto* hub = Engine().FindComponentOfType<ADV::StartSelectPanel>();
  ASSERT_TRUE(hub && hub->IsOpen()) << transcript.str();
  auto* login = Engine().FindComponentOfType<Scripts::UI::LoginDialog>();
  ASSERT_TRUE(login) << transcript.str();
  engine::SceneObject* hubStart = Held<ADV::StartSelectPanel>("_btnStart");
  ASSERT_TRUE(hubStart);
  const Rect under = InWindow(*hubStart);
  const int ux = static_cast<int>(under.x + under.width / 2), uy = static_cast<int>(under.y + under.height / 2);
  auto dimmed = Shot("hub-with-dialog");

  // A click on the hub's start button under the dialog reaches nothing.
  ClickOn(*hubStart);
  Run("wait 0.5");
  EXPECT_TRUE(Engine().FindComponentOfType<Scripts::UI::LoginDialog>()) << "the dialog is still open";
  EXPECT_TRUE(hub->IsOpen()) << "the story did not start";

  engine::SceneObject* take = Held<Scripts::UI::LoginDialog>("_btnYes");
  ASSERT_TRUE(take && take->ActiveInHierarchy());
  ClickOn(*take);
  Run("wait 1");
  // Its reward comes with a video: the advert covers the window while it plays.
  auto advert = Shot("advert");
  EXPECT_TRUE(Same(advert->GetPixel(ux, uy), advert->GetPixel(5, static_cast<int>(Box().content.y) + 300)))
      << "nothing of the hub shows through the advert";
  Run("wait 4");
  EXPECT_FALSE(Engine().FindComponentOfType<Scripts::UI::LoginDialog>()) << transcript.str();
  auto clear = Shot("hub");
  EXPECT_LT(Brightness(dimmed->GetPixel(ux, uy)) + 0.1f, Brightness(clear->GetPixel(ux, uy)))
      << "the dialog darkens the hub behind it";

  // On a fresh game there is nothing to continue: a click on that disabled button reaches nothing.
  engine::SceneObject* continueButton = Held<ADV::StartSelectPanel>("_btnContinue");
  ASSERT_TRUE(continueButton && continueButton->ActiveInHierarchy());
  ASSERT_FALSE(continueButton->GetComponent<engine::Button>()->IsInteractableNow());
  ClickOn(*continueButton);
  Run("wait 1");
  EXPECT_TRUE(hub->IsOpen());
  EXPECT_FALSE(story::AdvEngineComponent::Find() && story::AdvEngineComponent::Find()->CurrentPage());

  // Into the story: its first page in Chinese, and the heroine.
  ClickOn(*hubStart);
  Run("wait 4");
  auto* story = story::AdvEngineComponent::Find();
  ASSERT_TRUE(story && story->CurrentPage()) << transcript.str();
  Run("key Return");
  Run("wait 3");
  auto page = Shot("story");

  auto* messages = Engine().FindComponentOfType<story::MessageWindow>();
  ASSERT_TRUE(messages);
  auto* text = dynamic_cast<engine::Text*>(engine::GetFieldTarget(*messages, "_text"));
  ASSERT_TRUE(text && !text->GetText().empty());
  const Rect box = InWindow(text->Owner());
  const engine::SceneObject* messageBox = &messages->Owner();
  const Color ink = text->GetColor();
  int glyphs = 0;
  for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y)
    for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x)
      glyphs += Same(page->GetPixel(x, y), ink, 0.15f) ? 1 : 0;
  EXPECT_GT(glyphs, 100) << "the page's text leaves glyph pixels in its box";

  // The heroine's front hair, her topmost layer, is drawn where her rectangle puts it: taking it
  // away changes the picture exactly where the layer is opaque, towards the colour under it.
  engine::SpriteRenderer* hair = nullptr;
  for (auto* layer : Engine().FindComponentsOfType<engine::SpriteRenderer>())
    if (layer->Owner().Name() == "HairFront" && layer->Enabled() && layer->GetSprite()) hair = layer;
  ASSERT_TRUE(hair) << "the heroine shows";
  const auto texture = hair->GetSprite()->texture;
  const Rect her = InWindow(hair->Owner());
  hair->SetEnabled(false);
  auto bare = Shot("story-without-front-hair");
  hair->SetEnabled(true);
  // Where the layer is opaque the screen shows its colour, whatever lies under it (a colour of
  // the layer shows as one colour, through whatever weather lies over her); where it is clear, what
  // lies under it.
  std::map<std::tuple<int, int, int>, Color> shownAs;
  int opaque = 0, changed = 0, uniform = 0, transparent = 0, unchanged = 0;
  for (int ty = 2; ty < texture->Height(); ty += 6)
    for (int tx = 2; tx < texture->Width(); tx += 6) {
      const Color c = texture->GetPixel(tx, ty);
      const int wx = static_cast<int>(her.x + (tx + 0.5f) * her.width / texture->Width());
      const int wy = static_cast<int>(her.y + (ty + 0.5f) * her.height / texture->Height());
      if (wy >= static_cast<int>(InWindow(*messageBox).y)) continue;  // the text box lies over her feet
      // Points at the edge of the layer's shapes blend when scaled: only clearly inside or outside.
      bool solid = true, empty = true;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const float a = texture->GetPixel(tx + dx, ty + dy).a;
          solid = solid && a >= 1.0f;
          empty = empty && a <= 0.0f;
        }
      const Color shown = page->GetPixel(wx, wy);
      if (solid) {
        ++opaque;
        changed += Same(shown, bare->GetPixel(wx, wy)) ? 0 : 1;
        const auto key = std::tuple{static_cast<int>(c.r * 255), static_cast<int>(c.g * 255), static_cast<int>(c.b * 255)};
        const auto [it, first] = shownAs.emplace(key, shown);
        uniform += first || Same(it->second, shown) ? 1 : 0;
      } else if (empty) {
        ++transparent;
        unchanged += Same(shown, bare->GetPixel(wx, wy), 0.0f) ? 1 : 0;
      }
    }
  ASSERT_GT(opaque, 20);
  ASSERT_GT(transparent, 20);
  EXPECT_EQ(uniform, opaque) << "the front hair shows its own colours where it is opaque";
  EXPECT_GT(changed, opaque / 2) << "over what lies under it";
  EXPECT_EQ(unchanged, transparent) << "and nothing where it is clear";
  for (int y = 0; y < page->Height(); y += 3)
    for (int x = 0; x < page->Width(); x += 3) {
      if (Same(page->GetPixel(x, y), bare->GetPixel(x, y), 0.0f)) continue;
      ASSERT_TRUE(x >= her.x - 1 && x <= her.x + her.width + 1 && y >= her.y - 1 && y <= her.y + her.height + 1)
          << "a change outside her rectangle at " << x << "," << y;
    }
}

TEST_F(WindowSessionTest, TheBandsAroundTheDesignAreBlack) {
  for (auto [w, h] : {std::pair{1080, 2340}, std::pair{1536, 2048}}) {
    Open(w, h);
    if (IsSkipped()) return;
    Run("wait 6");
    auto picture = Shot("bands");
    const engine::LetterBox box = Box();
    ASSERT_EQ(picture->Width(), w);
    ASSERT_FALSE(box.bands.empty()) << w << "x" << h;
    for (const Rect& band : box.bands)
      for (float fy : {0.1f, 0.5f, 0.9f})
        for (float fx : {0.1f, 0.5f, 0.9f}) {
          const int x = static_cast<int>(band.x + band.width * fx), y = static_cast<int>(band.y + band.height * fy);
          EXPECT_TRUE(Same(picture->GetPixel(x, y), Color::Black())) << w << "x" << h << " at " << x << "," << y;
        }
    const Rect& c = box.content;
    EXPECT_FALSE(Same(picture->GetPixel(static_cast<int>(c.x + c.width / 2), static_cast<int>(c.y + c.height / 2)),
                      Color::Black()))
        << "the game is drawn inside";
    player.reset();
  }
}

}  // namespace
