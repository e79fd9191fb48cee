// The window's picture of the scene graph, drawn off-screen with the software renderer and read
// back: letter-box bands, tints and fades, control looks, texts with the CJK font, layer order.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "device/window/Fonts.h"
#include "device/window/GameWindow.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"
#include "engine/UI.h"
#include "support/TestWorld.h"
#include "window/RecordingWindowActions.h"

using namespace engine;
using device::window::GameWindow;
using testing_support::TestWorld;

namespace {

// Channels from 0 to 255, so that expected colours can be written as whole numbers.
struct Rgb {
  int r, g, b;
};

// Adding 0.5 before the cast rounds to the nearest value: a channel of 0.5 gives 127.5 + 0.5 =
// 128. The coordinates are cut, not rounded, so 10.9 reads pixel 10.
Rgb At(const Texture& t, float x, float y) {
  const Color c = t.GetPixel(static_cast<int>(x), static_cast<int>(y));
  return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f), static_cast<int>(c.b * 255 + 0.5f)};
}

// Each channel is held to the tolerance by itself, the bound included: 252 passes for 255, 251
// does not. The slack takes up rounding in scaling and blending.
bool Near(Rgb a, Rgb b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Show(Rgb c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

// Returns a value, so it has to use EXPECT_TRUE: the ASSERT_ macros need a function that returns
// void.
std::unique_ptr<GameWindow> Offscreen(int width, int height) {
  device::window::WindowOptions options;
  options.width = width;
  options.height = height;
  options.offscreen = true;
  std::string why;
  auto window = GameWindow::Open(options, &why);
  EXPECT_TRUE(window) << why;
  return window;
}

// Makes a new texture at each call, so a test can repaint one without touching another.
std::shared_ptr<Texture> Solid(int w, int h, Color c) {
  auto t = std::make_shared<Texture>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t->SetPixel(x, y, c);
  return t;
}

// Hands the component back so that the caller can add a sprite or change the tint later.
Image& PlainImage(SceneObject& object, Color color) {
  auto* image = object.AddComponent<Image>();
  image->SetColor(color);
  return *image;
}

TEST(WindowDrawTest, TheDesignIsLetterBoxedWithBlackBands) {
  struct Case {
    int width, height;
    bool bandsAboveAndBelow;
  };
  // One size for each way the 640 x 1136 design can fall short. At 1080 x 2340 the width limits
  // the scale to 1.6875, the design is 1917 high and about 211 rows stay free above and below. At
  // 1536 x 2048 the height limits it and the bands are at the sides.
  for (const Case c : {Case{1080, 2340, true}, Case{1536, 2048, false}}) {
    TestWorld world;
    PlainImage(world.Engine().CreateObject("Backdrop"), {1, 0, 0, 1});
    auto window = Offscreen(c.width, c.height);
    auto picture = window->Capture(world.Engine());
    ASSERT_TRUE(picture);
    const LetterBox box = FitDesign(c.width, c.height);
    const Rect& content = box.content;
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
    // Samples lie two pixels inside the corners, so a rounded edge cannot upset them. The last
    // column is at width - 1, hence the - 3 on the far side.
    EXPECT_TRUE(Near(At(*picture, content.x + 2, content.y + 2), {255, 0, 0})) << what;
    EXPECT_TRUE(Near(At(*picture, content.x + content.width - 3, content.y + content.height - 3), {255, 0, 0})) << what;
    if (c.bandsAboveAndBelow) {
      // Without a band of more than two pixels the sample at `content.y - 2` could fall outside
      // the picture, so the test stops here first.
      ASSERT_GT(content.y, 2) << what;
      EXPECT_TRUE(Near(At(*picture, c.width / 2.0f, content.y - 2), {0, 0, 0})) << what;
      EXPECT_TRUE(Near(At(*picture, c.width / 2.0f, content.y + content.height + 1), {0, 0, 0})) << what;
    } else {
      ASSERT_GT(content.x, 2) << what;
      EXPECT_TRUE(Near(At(*picture, content.x - 2, c.height / 2.0f), {0, 0, 0})) << what;
      EXPECT_TRUE(Near(At(*picture, content.x + content.width + 1, c.height / 2.0f), {0, 0, 0})) << what;
    }
  }
}

TEST(WindowDrawTest, ImagesShowTheirSpriteTintedAndFadedByTheirGroup) {
  TestWorld world;
  SceneObject& root = world.Engine().CreateObject("Canvas");
  // The white canvas is what the faded image blends with and what must show where the hidden one
  // would be.
  PlainImage(root, Color::White());
  SceneObject& tinted = root.CreateChild("Tinted");
  Box(tinted, Align::TopLeft, {100, 100}, {0, 0});
  auto sprite = std::make_shared<Sprite>(Sprite::FromTexture(Solid(4, 4, {1, 1, 0, 1})));
  PlainImage(tinted, {0, 1, 1, 1}).SetSprite(sprite);  // yellow through a cyan tint: green
  SceneObject& faded = root.CreateChild("Faded");
  Box(faded, Align::TopLeft, {100, 100}, {200, 0});
  // The alpha is set on the group while the image's own colour stays opaque, so any fading seen
  // has come through the group.
  faded.AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  PlainImage(faded, {0, 0, 1, 1});  // half blue over white
  SceneObject& hidden = root.CreateChild("Hidden");
  Box(hidden, Align::TopLeft, {100, 100}, {400, 0});
  PlainImage(hidden, {1, 0, 0, 1});
  hidden.SetActive(false);

  // The window has the size of the design, so the boxes' coordinates can be used as pixel
  // positions.
  auto window = Offscreen(640, 1136);
  auto picture = window->Capture(world.Engine());
  ASSERT_TRUE(picture);
  EXPECT_TRUE(Near(At(*picture, 50, 50), {0, 255, 0})) << Show(At(*picture, 50, 50));
  // Red and green are 0 x 0.5 + 255 x 0.5, about 128, and blue is 255 from both. The tolerance is
  // one wider because the alpha is rounded as well.
  EXPECT_TRUE(Near(At(*picture, 250, 50), {128, 128, 255}, 4)) << Show(At(*picture, 250, 50));
  EXPECT_TRUE(Near(At(*picture, 450, 50), {255, 255, 255})) << "an inactive object is not drawn";
}

TEST(WindowDrawTest, SpriteLayersStackInTheirOrder) {
  TestWorld world;
  SceneObject& heroine = world.Engine().CreateObject("Heroine");
  Box(heroine, Align::Center, {160, 240});
  const Color colours[] = {{1, 0, 0, 1}, {0, 0, 1, 1}};
  for (int i = 0; i < 2; ++i) {
    auto* layer = heroine.CreateChild("Layer" + std::to_string(i)).AddComponent<SpriteRenderer>();
    layer->SetSprite(std::make_shared<Sprite>(Sprite::FromTexture(Solid(8, 8, colours[i]))));
  }
  // The top layer is transparent in its left half: the one below shows there.
  auto top = heroine.Child(1)->GetComponent<SpriteRenderer>()->GetSprite()->texture;
  // Columns 0 to 3 of 8 are the left half once the texture is stretched over the box. They are
  // cleared before the first capture, through the texture the sprite already holds.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) top->SetPixel(x, y, Color::Clear());

  auto window = Offscreen(640, 1136);
  auto picture = window->Capture(world.Engine());
  const Rect r = WorldRect(heroine);
  // The quarter points are the middle of each half, well away from the seam, where scaling may mix
  // the two colours.
  EXPECT_TRUE(Near(At(*picture, r.x + r.width * 0.75f, r.y + r.height / 2), {0, 0, 255}));
  EXPECT_TRUE(Near(At(*picture, r.x + r.width * 0.25f, r.y + r.height / 2), {255, 0, 0}));
}

TEST(WindowDrawTest, ButtonsLookPressedAndDisabled) {
  TestWorld world;
  SceneObject& root = world.Engine().CreateObject("Canvas");
  const char* names[] = {"Normal", "Disabled", "Pressed"};
  std::vector<Button*> buttons;
  for (int i = 0; i < 3; ++i) {
    SceneObject& o = root.CreateChild(names[i]);
    // The boxes are 200 x 80 from x 20 and y 20, 120 and 220, so their centres are (120, 60),
    // (120, 160) and (120, 260), the points pressed and sampled below.
    Box(o, Align::TopLeft, {200, 80}, {20, 20.0f + 100.0f * static_cast<float>(i)});
    PlainImage(o, {0.2f, 0.8f, 0.4f, 1});
    buttons.push_back(o.AddComponent<Button>());
  }
  buttons[1]->SetInteractable(false);
  Toggle* toggles[2];
  for (int i = 0; i < 2; ++i) {
    SceneObject& o = root.CreateChild("Toggle" + std::to_string(i));
    Box(o, Align::TopLeft, {200, 80}, {320, 20.0f + 100.0f * static_cast<float>(i)});
    // The toggles get no Image, so what is sampled at (420, 60) and (420, 160) is the look the
    // window gives them itself.
    toggles[i] = o.AddComponent<Toggle>();
  }
  toggles[1]->SetIsOn(true);
  auto window = Offscreen(640, 1136);
  window->Draw(world.Engine());
  // Held down over the third button, not let go.
  window->PushPress(120, 260);
  testing_support::RecordingWindowActions actions;
  // The pushed press takes effect here, so the picture has to be captured afterwards to show the
  // button held.
  window->PumpEvents(world.Engine(), actions);
  auto picture = window->Capture(world.Engine());
  const Rgb normal = At(*picture, 120, 60);
  const Rgb disabled = At(*picture, 120, 160);
  const Rgb pressed = At(*picture, 120, 260);
  // 0.2, 0.8 and 0.4 of 255. Green is the strongest channel, so the two checks below use it to see
  // the darkening.
  EXPECT_TRUE(Near(normal, {51, 204, 102})) << Show(normal);
  EXPECT_LT(disabled.g, normal.g - 20) << "a disabled button is greyed: " << Show(disabled);
  EXPECT_LT(pressed.g, normal.g - 20) << "a held button is darker: " << Show(pressed);
  EXPECT_TRUE(actions.done.empty()) << "a press alone does nothing";
  const Rgb off = At(*picture, 420, 60);
  const Rgb on = At(*picture, 420, 160);
  EXPECT_GT(on.r - on.g, 60) << "a toggle that is on shows the accent: " << Show(on);
  EXPECT_LT(std::abs(off.r - off.g), 30) << "one that is off a plain plate: " << Show(off);
}

// A centred text sits in the middle of its box; a larger size covers more of it.
TEST(WindowDrawTest, ACentredTextIsInTheMiddleOfItsBoxAndItsSizeIsItsOwn) {
  if (!device::window::FindFontFor("zh-cn")) GTEST_SKIP() << "no font with Chinese glyphs on this machine";
  struct Lit {
    // The extremes start beyond any pixel, so the first lit one replaces them all. With nothing
    // lit they mean nothing, which is why `count` is checked before them.
    int count = 0, left = 10000, right = -1, top = 10000, bottom = -1;
  };
  // Builds a world and a window of its own for each call, so the three pictures share nothing. A
  // size of 0 leaves the usual one.
  auto draw = [](bool centred, float size) {
    TestWorld world;
    SceneObject& root = world.Engine().CreateObject("Canvas");
    PlainImage(root, Color::Black());
    SceneObject& line = root.CreateChild("Line");
    Box(line, Align::TopLeft, {400, 200}, {100, 100});
    auto* text = line.AddComponent<Text>("星辰");
    text->SetCentred(centred);
    text->SetFontSize(size);
    auto window = Offscreen(640, 1136);
    auto picture = window->Capture(world.Engine());
    Lit lit;
    // Scans exactly the text's box, x 100 to 499 and y 100 to 299. The canvas is black, so a red
    // above 128 is part of a glyph.
    for (int y = 100; y < 300; ++y)
      for (int x = 100; x < 500; ++x)
        if (At(*picture, static_cast<float>(x), static_cast<float>(y)).r > 128) {
          ++lit.count;
          lit.left = std::min(lit.left, x), lit.right = std::max(lit.right, x);
          lit.top = std::min(lit.top, y), lit.bottom = std::max(lit.bottom, y);
        }
    return lit;
  };
  const Lit plain = draw(false, 0);
  const Lit centred = draw(true, 0);
  const Lit large = draw(true, 72);
  ASSERT_GT(plain.count, 0);
  EXPECT_LT(plain.left, 110) << "from the box's left";
  // The box's middle is 100 + 400 / 2 = 300 across and 100 + 200 / 2 = 200 down. Glyphs do not
  // fill their cells evenly, hence the slack.
  EXPECT_NEAR((centred.left + centred.right) / 2, 300, 8) << "centred across";
  EXPECT_NEAR((centred.top + centred.bottom) / 2, 200, 10) << "and down";
  // Area grows with the square of the size: (72 / 26)² is about 7.7, so a factor of 3 leaves ample
  // room for thin strokes and soft edges.
  EXPECT_GT(large.count, centred.count * 3) << "72 pixels against the usual 26";
  EXPECT_NEAR((large.left + large.right) / 2, 300, 8);
}

TEST(WindowDrawTest, AChineseTextLineLeavesGlyphPixelsInsideItsBoxOnly) {
  if (!device::window::FindFontFor("zh-cn")) GTEST_SKIP() << "no font with Chinese glyphs on this machine";
  TestWorld world;
  SceneObject& root = world.Engine().CreateObject("Canvas");
  PlainImage(root, Color::Black());
  SceneObject& line = root.CreateChild("Line");
  // Twenty characters at 26 pixels need about 520, more than the 300 of the box, and its height of
  // 40 has no room for a second line.
  Box(line, Align::TopLeft, {300, 40}, {100, 100});
  line.AddComponent<Text>("七月的午后，一场骤雨毫无预兆地落了下来。")->SetColor(Color::White());
  auto window = Offscreen(640, 1136);
  auto picture = window->Capture(world.Engine());
  int inside = 0;
  int outside = 0;
  // Goes at least 40 pixels past the box on every side, so text running over an edge is counted as
  // outside.
  for (int y = 60; y < 200; ++y)
    for (int x = 60; x < 460; ++x) {
      const bool lit = At(*picture, static_cast<float>(x), static_cast<float>(y)).r > 128;
      const bool inBox = x >= 100 && x < 400 && y >= 100 && y < 140;
      (inBox ? inside : outside) += lit ? 1 : 0;
    }
  EXPECT_GT(inside, 200) << "glyphs are drawn in the box";
  EXPECT_EQ(outside, 0) << "a line longer than its box is wrapped and cut, never drawn outside it";
}

}  // namespace

namespace {

TEST(WindowDrawTest, AFrameThatLooksAsTheLastIsNotDrawnAgain) {
  TestWorld world;
  SceneObject& root = world.Engine().CreateObject("Canvas");
  Image& image = PlainImage(root, {1, 0, 0, 1});
  Text* caption = root.CreateChild("Caption").AddComponent<Text>("一");
  auto window = Offscreen(320, 568);
  EXPECT_TRUE(window->Draw(world.Engine()));
  // A frame passes without a change, so the running of time alone must not cause a redraw.
  world.RunFrames(1);
  EXPECT_FALSE(window->Draw(world.Engine())) << "nothing changed";
  // Each change is followed by its own Draw, so a true result can come from that change alone.
  image.SetColor({0, 1, 0, 1});
  EXPECT_TRUE(window->Draw(world.Engine())) << "a tint";
  caption->SetText("二");
  EXPECT_TRUE(window->Draw(world.Engine())) << "a text";
  root.Child(0)->SetActive(false);
  EXPECT_TRUE(window->Draw(world.Engine())) << "an object hidden";
  device::window::Overlay advert;
  advert.fullScreenAdvert = true;
  advert.advertSecondsLeft = 2.5;
  EXPECT_TRUE(window->Draw(world.Engine(), advert));
  // 2.5 and 2.2 give the same whole second whether rounded up or down, while 1.9 gives another.
  advert.advertSecondsLeft = 2.2;
  EXPECT_FALSE(window->Draw(world.Engine(), advert)) << "the countdown shows whole seconds";
  advert.advertSecondsLeft = 1.9;
  EXPECT_TRUE(window->Draw(world.Engine(), advert));
}

}  // namespace

namespace {

TEST(WindowDrawTest, APlayingEffectShowsSparksThatAreGoneOnceItStops) {
  TestWorld world;
  SceneObject& effect = world.Engine().CreateObject("TapEffect");
  Box(effect, Align::TopLeft, {100, 100}, {100, 100});
  auto* particles = effect.AddComponent<ParticleSystem>();
  particles->SetDuration(1.0);
  particles->SetLoop(false);
  world.RunFrames(1);
  particles->Play();
  // A quarter of the one-second duration, so the effect is still playing when it is captured.
  world.Advance(0.25);
  auto window = Offscreen(640, 1136);
  const auto lit = [&](const Texture& picture) {
    int n = 0;
    // Takes in 20 pixels around the effect's box, since sparks may leave it.
    for (int y = 80; y < 220; ++y)
      for (int x = 80; x < 220; ++x) n += At(picture, static_cast<float>(x), static_cast<float>(y)).r > 150 ? 1 : 0;
    return n;
  };
  EXPECT_GT(lit(*window->Capture(world.Engine())), 20);
  // No frame runs between the stop and the next capture, so the sparks must be gone at once and
  // not fade out.
  particles->Stop();
  EXPECT_EQ(lit(*window->Capture(world.Engine())), 0);
}

}  // namespace
