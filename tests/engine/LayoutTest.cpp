// Screen geometry: rectangles from anchors, pivots and nesting; the letter-box of the design in a
// window; draw order; what a tap at a point reaches.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/UI.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// Compares the four values with a tolerance of 0.01, since they come out of float arithmetic.
// `what` names the case in the failure message.
void ExpectRect(const Rect& expected, const Rect& actual, const std::string& what) {
  EXPECT_NEAR(expected.x, actual.x, 0.01f) << what;
  EXPECT_NEAR(expected.y, actual.y, 0.01f) << what;
  EXPECT_NEAR(expected.width, actual.width, 0.01f) << what;
  EXPECT_NEAR(expected.height, actual.height, 0.01f) << what;
}

// The size is the anchors' span of the parent plus the size delta, and the pivot is the point of
// the rectangle placed at the anchor plus the position, with y growing downwards. For the bottom
// band the height is 0 + 60, and the top is 200 + 300 - 10 - 60 = 430.
TEST(LayoutTest, RectanglesFollowAnchorsPivotAndPositionWithinTheParent) {
  const Rect parent{100, 200, 400, 300};
  struct Case {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, position, size;
    Rect expected;
  };
  const Case cases[] = {
      {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 200, 400, 300}},
      {"inset 10 on each side", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {110, 210, 380, 280}},
      {"centred box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {250, 325, 100, 50}},
      {"top-left box moved right and down", {0, 0}, {0, 0}, {0, 0}, {5, 7}, {40, 30}, {105, 207, 40, 30}},
      {"pinned to the bottom right by its own corner", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {40, 30}, {460, 470, 40, 30}},
      {"pivot at the bottom, anchored at the top: hangs above", {0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {0, 0}, {40, 30},
       {280, 170, 40, 30}},
      {"bottom band of the width, 60 high", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 60}, {100, 430, 400, 60}},
      {"left half", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, {100, 200, 200, 300}},
  };
  TestWorld world;
  // One transform serves all the cases. The loop sets all four of its inputs each time, so nothing
  // carries over from the case before.
  RectTransform* r = world.Engine().CreateObject("Probe").AddComponent<RectTransform>();
  for (const Case& c : cases) {
    r->SetAnchors(c.anchorMin, c.anchorMax);
    r->SetPivot(c.pivot);
    r->SetAnchoredPosition(c.position);
    r->SetSizeDelta(c.size);
    ExpectRect(c.expected, r->RectIn(parent), c.what);
  }
}

TEST(LayoutTest, WorldRectanglesNestScaleAboutThePivotAndPassThroughObjectsWithoutOne) {
  TestWorld world;
  SceneObject& root = world.Engine().CreateObject("Canvas");
  ExpectRect(DesignScreen(), WorldRect(root), "a root without a rectangle is the screen");

  SceneObject& panel = root.CreateChild("Panel");
  // The design is 640 x 1136, so the panel's left edge is (640 - 600) / 2 = 20 and its top is 1136
  // - 400 - 20 = 716. Offsets are in screen direction, so a negative y moves it up.
  Box(panel, Align::Bottom, {600, 400}, {0, -20});
  ExpectRect({20, 716, 600, 400}, WorldRect(panel), "panel 20 above the bottom");

  // A grouping object without a rectangle passes its parent's through.
  SceneObject& group = panel.CreateChild("Group");
  SceneObject& button = group.CreateChild("Button");
  // Placed against the panel through the group in between: 20 + 600 - 100 - 10 = 510 across and
  // 716 + 10 = 726 down.
  Box(button, Align::TopRight, {100, 50}, {-10, 10});
  ExpectRect({510, 726, 100, 50}, WorldRect(button), "button at the panel's top right");

  // Scaling the panel about its pivot (bottom centre) takes its children with it.
  panel.SetLocalScale({0.5f, 0.5f, 1.0f});
  // The fixed point is the panel's bottom centre at (320, 1116). Distances from it halve: the
  // panel's top goes to 1116 - 200 = 916, and the button's left edge to 320 + (510 - 320) / 2 =
  // 415.
  ExpectRect({170, 916, 300, 200}, WorldRect(panel), "half-size panel keeps its bottom centre");
  ExpectRect({415, 921, 50, 25}, WorldRect(button), "the child shrinks towards the same point");

  // The heroine's layers stand a little larger about their centre.
  SceneObject& layer = root.CreateChild("Layer");
  Stretch(layer);
  // A stretched layer has its pivot in the middle, (320, 568). At 1.5 times the size it is 960 x
  // 1704 and sticks out equally on opposite sides: 320 - 480 = -160 and 568 - 852 = -284.
  layer.SetLocalScale({1.5f, 1.5f, 1.0f});
  ExpectRect({-160, -284, 960, 1704}, WorldRect(layer), "stretched layer scaled about the centre");
}

TEST(LayoutTest, HelpersBuildTheUsualShapes) {
  TestWorld world;
  SceneObject& root = world.Engine().CreateObject("Canvas");
  SceneObject& inset = root.CreateChild("Inset");
  // The insets go left, top, right, bottom: the width is 640 - 10 - 30 = 600 and the height 1136 -
  // 20 - 40 = 1076.
  Stretch(inset, {10, 20, 30, 40});
  ExpectRect({10, 20, 600, 1076}, WorldRect(inset), "stretch with insets");

  SceneObject& header = root.CreateChild("Header");
  Row(header, 0, 120);
  ExpectRect({0, 0, 640, 120}, WorldRect(header), "row at the top");
  SceneObject& footer = root.CreateChild("Footer");
  // A top of -100 means 1136 - 100 = 1036. The last argument insets both sides by 20, which leaves
  // 600 of the width.
  Row(footer, -100, 100, 20);
  ExpectRect({20, 1036, 600, 100}, WorldRect(footer), "negative top counts from the bottom");

  std::vector<SceneObject*> items{&root.CreateChild("A"), &root.CreateChild("B"), &root.CreateChild("C")};
  // Arguments are the top, the item height, the gap and the width. Items step by 80 + 20 = 100, so
  // the third starts at 300 + 2 * 100 = 500, and a width of 400 is centred at x = 120. Without a
  // width, as in the second call, the items span the parent.
  VerticalList(items, 300, 80, 20, 400);
  ExpectRect({120, 300, 400, 80}, WorldRect(*items[0]), "first item");
  ExpectRect({120, 500, 400, 80}, WorldRect(*items[2]), "third item");
  VerticalList(items, 0, 50, 0);
  ExpectRect({0, 50, 640, 50}, WorldRect(*items[1]), "full-width list");

  // A column stacks what is active by each item's own height; it skips the hidden and the unlaid.
  SceneObject& column = root.CreateChild("Column");
  Box(column, Align::Top, {400, 600}, {0, 100});
  auto* layout = column.AddComponent<ColumnLayout>();
  layout->SetTop(10);
  layout->SetSpacing(5);
  layout->SetSideInset(20);
  SceneObject& first = column.CreateChild("First");
  Row(first, 0, 50);
  SceneObject& hidden = column.CreateChild("Hidden");
  Row(hidden, 0, 70);
  hidden.SetActive(false);
  // Has no rectangle, so the column must neither place it nor leave a gap for it.
  column.CreateChild("Loose");
  SceneObject& last = column.CreateChild("Last");
  Row(last, 0, 80);
  // The column arranges its children when a frame runs, so the rectangles are read after one.
  world.RunFrames(1);
  ExpectRect({140, 110, 360, 50}, WorldRect(first), "first in the column");
  // The column starts at y 100, so the last row lies at 100 + 10 + 50 + 5 = 165. Counting the
  // hidden row would add 70 + 5 and put it at 240. The row's own top of 0 is replaced; its height
  // is kept.
  ExpectRect({140, 165, 360, 80}, WorldRect(last), "after the first, the hidden one skipped");
}

TEST(LayoutTest, TheDesignIsLetterBoxedIntoTallAndWideScreens) {
  struct Case {
    int width, height;
    Rect content;
    std::vector<Rect> bands;
  };
  // The smaller of the two scales wins. For 1080 x 2340 they are 1080 / 640 = 1.6875 and 2340 /
  // 1136 = 2.06, so the content is 1.6875 * 1136 = 1917 high and the remaining 423 is split into
  // two bands of 211.5. When both scales agree there are no bands at all, not bands of zero size.
  const Case cases[] = {
      // A tall phone: bands above and below.
      {1080, 2340, {0, 211.5f, 1080, 1917}, {{0, 0, 1080, 211.5f}, {0, 2128.5f, 1080, 211.5f}}},
      // A tablet: bands left and right.
      {1536, 2048, {191.0986f, 0, 1153.8028f, 2048}, {{0, 0, 191.0986f, 2048}, {1344.9014f, 0, 191.0986f, 2048}}},
      // Twice the design: no band at all.
      {1280, 2272, {0, 0, 1280, 2272}, {}},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
    const LetterBox box = FitDesign(c.width, c.height);
    ExpectRect(c.content, box.content, what);
    EXPECT_NEAR(box.scaleX, box.scaleY, 1e-4f) << what << ": proportions kept";
    // Has to be an ASSERT: the loop below indexes the actual bands by the expected count.
    ASSERT_EQ(c.bands.size(), box.bands.size()) << what;
    for (size_t i = 0; i < c.bands.size(); ++i) ExpectRect(c.bands[i], box.bands[i], what + " band");
    // The design's corners land on the content's corners and back.
    const Vector2 corner = box.ToWindow(Vector2{kDesignWidth, kDesignHeight});
    EXPECT_NEAR(c.content.x + c.content.width, corner.x, 0.01f) << what;
    EXPECT_NEAR(c.content.y + c.content.height, corner.y, 0.01f) << what;
    // Mapping to the window and back must return the design's far corner, which ties the two
    // conversions to the same scale and offset.
    const Vector2 back = box.ToDesign(corner);
    EXPECT_NEAR(kDesignWidth, back.x, 0.01f) << what;
    EXPECT_NEAR(kDesignHeight, back.y, 0.01f) << what;
  }
}

TEST(LayoutTest, ACameraViewportFromTheFittersMapsFromTheBottomAndLeavesItsBands) {
  // What the viewport fitter leaves on a 1080 x 2340 phone and on a 1536 x 2048 tablet.
  const LetterBox phone = FitViewport(1080, 2340, {0.0f, 0.09f, 1.0f, 0.82f});
  // The viewport is given in fractions of the window with y counted from the bottom. Here 0.09 *
  // 2340 = 210.6 stays free below, the content takes 0.82 * 2340 = 1918.8, and 210.6 is left
  // above. The symmetry hides the direction, so an uneven viewport follows.
  ExpectRect({0, 210.6f, 1080, 1918.8f}, phone.content, "phone");
  ASSERT_EQ(2u, phone.bands.size());
  ExpectRect({0, 0, 1080, 210.6f}, phone.bands[0], "phone top band");
  ExpectRect({0, 2129.4f, 1080, 210.6f}, phone.bands[1], "phone bottom band");
  // y = 100 lies within the top band, which ends at 210.6, so the point is in the window but not
  // in the content.
  EXPECT_FALSE(phone.Contains({540, 100}));
  EXPECT_TRUE(phone.Contains({540, 1170}));

  // An off-centre viewport shows the bottom-origin convention: y = 0.05 leaves 5 below, 15 above.
  const LetterBox low = FitViewport(100, 100, {0.0f, 0.05f, 1.0f, 0.8f});
  ExpectRect({0, 15, 100, 80}, low.content, "viewport counted from the bottom");

  const LetterBox tablet = FitViewport(1536, 2048, {0.12f, 0.0f, 0.75f, 1.0f});
  ExpectRect({184.32f, 0, 1152, 2048}, tablet.content, "tablet");
  ASSERT_EQ(2u, tablet.bands.size());
  // The side bands may differ in width: 0.12 * 1536 = 184.32 on the left, and 1536 - 184.32 - 1152
  // = 199.68 on the right.
  ExpectRect({1336.32f, 0, 199.68f, 2048}, tablet.bands[1], "tablet right band");

  // A window without width gives a scale of zero, which the way back to the design must not divide
  // by.
  const LetterBox none = FitDesign(0, 500);
  EXPECT_EQ(0.0f, none.content.width);
  EXPECT_EQ(0.0f, none.ToDesign({10, 10}).x) << "an empty window maps nothing";
}

// A screen with two buttons, the upper one over the lower one, on a background.
struct TapRig {
  // By the time the body runs, the canvas and its three children exist, created in the order in
  // which the members are declared. The click callbacks capture `this`, so a rig must stay where
  // it was built.
  explicit TapRig(Engine& engine) : canvas(engine.CreateObject("Canvas")) {
    Stretch(background);
    background.AddComponent<Image>();
    Box(lower, Align::Center, {300, 100});
    Box(upper, Align::Center, {200, 100}, {0, 40});
    lowerButton = lower.AddComponent<Button>();
    upperButton = upper.AddComponent<Button>();
    lowerSub = lowerButton->OnClickAsObservable().Subscribe([this](const Unit&) { ++lowerClicks; });
    upperSub = upperButton->OnClickAsObservable().Subscribe([this](const Unit&) { ++upperClicks; });
  }
  SceneObject& canvas;
  // The order of these three declarations is the sibling order and so the draw order: the
  // background lowest, `upper` on top. `canvas` has to be declared before them, as it creates
  // them.
  SceneObject& background = canvas.CreateChild("Background");
  SceneObject& lower = canvas.CreateChild("Lower");
  SceneObject& upper = canvas.CreateChild("Upper");
  Button* lowerButton = nullptr;
  Button* upperButton = nullptr;
  int lowerClicks = 0, upperClicks = 0;
  // Declared last and therefore destroyed first, ahead of the counters that the callbacks write
  // to.
  Subscription lowerSub, upperSub;
};

// Centre of the screen: both buttons; 30 above it only the lower one.
constexpr Vector2 kBoth{320, 590};
// Down the screen, `lower` covers 518 to 618 and `upper`, shifted by 40, covers 558 to 658. So 590
// falls inside both and 545 inside `lower` alone.
constexpr Vector2 kLowerOnly{320, 545};

TEST(LayoutTest, TheTopmostObjectTakesTheTapAndInactiveOrPassThroughObjectsAreSkipped) {
  TestWorld world;
  TapRig rig(world.Engine());
  EXPECT_EQ(&rig.upper, HitTest(world.Engine(), kBoth)) << "the later sibling is drawn over";
  EXPECT_EQ(&rig.lower, HitTest(world.Engine(), kLowerOnly));
  EXPECT_EQ(&rig.background, HitTest(world.Engine(), {5, 5}));
  EXPECT_EQ(nullptr, HitTest(world.Engine(), {-5, 5})) << "outside the screen";

  // TapAt just queues the tap; the click reaches the button in the frame that follows, so the
  // counters are read before and after running one.
  TapAt(world.Engine(), kBoth);
  EXPECT_EQ(0, rig.upperClicks) << "a tap is input of the next frame";
  world.RunFrames(1);
  EXPECT_EQ(1, rig.upperClicks);
  EXPECT_EQ(0, rig.lowerClicks);

  rig.upper.SetActive(false);
  EXPECT_EQ(&rig.lower, HitTest(world.Engine(), kBoth)) << "an inactive object is not there";
  rig.upper.SetActive(true);

  // A canvas group that lets taps through hides its whole subtree from the pointer.
  auto* group = rig.upper.AddComponent<CanvasGroup>();
  // Unlike a button that is not interactable, this takes the object out of hit testing, so the tap
  // goes on to the button below and the upper count stays at 1.
  group->SetBlocksRaycasts(false);
  EXPECT_EQ(&rig.lower, HitTest(world.Engine(), kBoth));
  TapAt(world.Engine(), kBoth);
  world.RunFrames(1);
  EXPECT_EQ(1, rig.lowerClicks);
  EXPECT_EQ(1, rig.upperClicks);

  // A text never catches a tap; a disabled image neither; an image with raycasting off neither.
  group->SetEnabled(false);
  // Added last, so it is drawn over both buttons and covers the whole screen. Whether it takes the
  // tap then depends just on the components it carries.
  SceneObject& cover = rig.canvas.CreateChild("Cover");
  Stretch(cover);
  cover.AddComponent<Text>("over everything");
  auto* picture = cover.AddComponent<Image>();
  picture->SetRaycastTarget(false);
  EXPECT_EQ(&rig.upper, HitTest(world.Engine(), kBoth));
  picture->SetRaycastTarget(true);
  EXPECT_EQ(&cover, HitTest(world.Engine(), kBoth));
  picture->SetEnabled(false);
  EXPECT_EQ(&rig.upper, HitTest(world.Engine(), kBoth));
}

TEST(LayoutTest, DisabledButtonsAndDialogBlockersSwallowTheTap) {
  TestWorld world;
  TapRig rig(world.Engine());

  rig.upperButton->SetInteractable(false);
  // TapAt returns the object that was hit, not the one that reacted. A disabled button is still
  // hit, and that keeps the tap from falling through.
  EXPECT_EQ(&rig.upper, TapAt(world.Engine(), kBoth)) << "the disabled button is hit";
  world.RunFrames(1);
  EXPECT_EQ(0, rig.upperClicks);
  EXPECT_EQ(0, rig.lowerClicks) << "and the button under it gets nothing";
  rig.upperButton->SetInteractable(true);

  // A group that is not interactable still blocks: the tap stops at its button.
  auto* group = rig.upper.AddComponent<CanvasGroup>();
  group->SetInteractable(false);
  TapAt(world.Engine(), kBoth);
  world.RunFrames(1);
  EXPECT_EQ(0, rig.upperClicks + rig.lowerClicks);
  // Disabling the group component undoes its effect, so the buttons work normally for the rest of
  // the test.
  group->SetEnabled(false);

  // A dialog over the screen: its full-screen dimmer catches every tap outside its own button.
  SceneObject& dialog = rig.canvas.CreateChild("Dialog");
  SceneObject& dimmer = dialog.CreateChild("Dimmer");
  Stretch(dimmer);
  dimmer.AddComponent<Image>()->SetColor({0, 0, 0, 0.6f});
  SceneObject& ok = dialog.CreateChild("Ok");
  Box(ok, Align::Bottom, {200, 80}, {0, -100});
  auto* okButton = ok.AddComponent<Button>();
  int okClicks = 0;
  auto okSub = okButton->OnClickAsObservable().Subscribe([&](const Unit&) { ++okClicks; });
  // The button's caption picture passes the tap up to the button.
  SceneObject& caption = ok.CreateChild("Caption");
  Stretch(caption, {10, 10, 10, 10});
  caption.AddComponent<Image>();

  EXPECT_EQ(&dimmer, TapAt(world.Engine(), kBoth));
  // The button covers y 956 to 1036, and its caption, inset by 10, covers 966 to 1026. A tap at
  // 990 therefore hits the caption, which has no button of its own, and the click goes to its
  // parent. Both taps are delivered in the one frame that follows.
  EXPECT_EQ(&caption, TapAt(world.Engine(), {320, 990}));
  world.RunFrames(1);
  EXPECT_EQ(0, rig.upperClicks + rig.lowerClicks) << "nothing under the dialog is reached";
  EXPECT_EQ(1, okClicks);

  // No frame runs between destroying the dialog and the next tap, so the dialog must stop blocking
  // at once.
  dialog.Destroy();
  TapAt(world.Engine(), kBoth);
  world.RunFrames(1);
  EXPECT_EQ(1, rig.upperClicks) << "once the dialog has gone the screen takes taps again";
}

// The order is depth first, parent before children, so A11 comes before its uncle A2. Opacity
// multiplies down the tree: A has 0.5, A1 0.5 * 0.5 = 0.25, and A11 inherits 0.25. These values
// are exact in binary, so they can be compared without a tolerance.
TEST(LayoutTest, ObjectsArePlacedParentsFirstSiblingsInOrderWithTheirGroupsOpacity) {
  TestWorld world;
  SceneObject& a = world.Engine().CreateObject("A");
  SceneObject& a1 = a.CreateChild("A1");
  a.CreateChild("A2");
  a1.CreateChild("A11");
  SceneObject& b = world.Engine().CreateObject("B");
  SceneObject& kept = world.Engine().CreateObject("Kept");
  world.Engine().KeepAcrossScenes(kept);
  SceneObject& hidden = b.CreateChild("Hidden");
  hidden.CreateChild("UnderHidden");
  hidden.SetActive(false);
  a.AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  a1.AddComponent<CanvasGroup>()->SetAlpha(0.5f);

  std::vector<std::string> names;
  std::vector<float> alphas;
  // Restricts the check to objects made here, whatever else the world holds. The two hidden names
  // are listed on purpose: if either were placed, it would turn up in the result and fail the
  // test.
  const std::set<std::string> ours{"A", "A1", "A2", "A11", "B", "Hidden", "UnderHidden", "Kept"};
  for (const PlacedObject& p : PlaceAll(world.Engine())) {
    if (!ours.count(p.object->Name())) continue;
    names.push_back(p.object->Name());
    alphas.push_back(p.alpha);
  }
  EXPECT_EQ((std::vector<std::string>{"A", "A1", "A11", "A2", "B", "Kept"}), names);
  EXPECT_EQ((std::vector<float>{0.5f, 0.25f, 0.25f, 0.5f, 1.0f, 1.0f}), alphas);
}

}  // namespace

namespace {

// A viewport 300 high at y 200 with ten 100-high rows in its content: 1000 of content, so it
// scrolls by up to 700.
struct ScrollRig {
  // The viewport covers x 120 to 520 and y 200 to 500. Row i starts at 200 + 100 * i, so rows 0 to
  // 2 fill it exactly and row 3 begins just where it ends.
  explicit ScrollRig(Engine& engine) : canvas(engine.CreateObject("Canvas")) {
    Box(viewport, Align::Top, {400, 300}, {0, 200});
    Stretch(content);
    scroll = viewport.AddComponent<ScrollRect>();
    scroll->SetContent(&content);
    for (int i = 0; i < 10; ++i) {
      SceneObject& row = content.CreateChild("Row" + std::to_string(i));
      Row(row, 100.0f * static_cast<float>(i), 100.0f);
      row.AddComponent<Button>();
      rows.push_back(&row);
    }
  }
  SceneObject& canvas;
  SceneObject& viewport = canvas.CreateChild("Viewport");
  SceneObject& content = viewport.CreateChild("Content");
  ScrollRect* scroll = nullptr;
  std::vector<SceneObject*> rows;
};

}  // namespace

TEST(LayoutTest, AScrollListMovesItsContentWithinItsEndsAndClipsDrawingAndTaps) {
  TestWorld world;
  ScrollRig rig(world.Engine());
  Engine& engine = world.Engine();
  EXPECT_FLOAT_EQ(rig.scroll->MaxOffset(), 700.0f);
  EXPECT_EQ(ScrollAt(engine, {320, 250}), rig.scroll);
  EXPECT_EQ(ScrollAt(engine, {320, 150}), nullptr) << "above the viewport";

  // Row 3 lies below the viewport: drawn nowhere, tapped nowhere.
  EXPECT_EQ(HitTest(engine, {320, 250}), rig.rows[0]);
  // Without clipping this point would lie in row 3, which spans 500 to 600. Nothing else is there,
  // as the canvas has no background.
  EXPECT_EQ(HitTest(engine, {320, 550}), nullptr);
  for (const PlacedObject& p : PlaceAll(engine))
    if (p.object == rig.rows[3]) ExpectRect({120, 200, 400, 300}, p.clip, "a row's clip is the viewport");

  // Scrolling by a positive amount moves the content up: row 3 goes from 500 to 500 - 250 = 250,
  // into the viewport.
  rig.scroll->ScrollBy(250);
  EXPECT_FLOAT_EQ(rig.scroll->Offset(), 250.0f);
  ExpectRect({120, 250, 400, 100}, WorldRect(*rig.rows[3]), "row 3 moved up by the offset");
  EXPECT_EQ(HitTest(engine, {320, 260}), rig.rows[3]);
  EXPECT_EQ(HitTest(engine, {320, 150}), nullptr) << "row 1, moved above the viewport, takes no tap";

  // A step far past the end is cut to the valid range of 0 to 700. At 700 the last row starts at
  // 200 + 900 - 700 = 400, so a tap at 450 finds it.
  rig.scroll->ScrollBy(10000);
  EXPECT_FLOAT_EQ(rig.scroll->Offset(), 700.0f) << "stops at the end";
  EXPECT_EQ(HitTest(engine, {320, 450}), rig.rows[9]);
  rig.scroll->ScrollBy(-10000);
  EXPECT_FLOAT_EQ(rig.scroll->Offset(), 0.0f) << "and at the top";

  // Rows going away while scrolled down: the list comes back within its new end.
  rig.scroll->ScrollTo(700);
  // The range follows the active rows: four remain, so it shrinks to 4 * 100 - 300 = 100. The
  // offset of 700 is pulled back to that when the next frame runs.
  for (int i = 4; i < 10; ++i) rig.rows[static_cast<size_t>(i)]->SetActive(false);
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(rig.scroll->Offset(), 100.0f);
  EXPECT_FLOAT_EQ(rig.scroll->MaxOffset(), 100.0f);
}
