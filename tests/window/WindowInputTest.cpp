// Mouse, keys and typed text in the window become taps on what the pointer hits and the player's
// actions; window events are pushed as SDL would deliver them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/window/GameWindow.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/UI.h"
#include "support/TestWorld.h"
#include "window/RecordingWindowActions.h"

using namespace engine;
using device::window::GameWindow;
using testing_support::RecordingWindowActions;
using testing_support::TestWorld;

namespace {

// A 320 x 568 window: half the design, so one window pixel is two design pixels.
class WindowInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device::window::WindowOptions options;
    options.width = 320;
    options.height = 568;
    options.offscreen = true;
    std::string why;
    window = GameWindow::Open(options, &why);
    ASSERT_TRUE(window) << why;
  }
  // Handles the pushed events, then runs the frame that delivers the taps.
  void Pump() {
    window->Draw(world.Engine());
    window->PumpEvents(world.Engine(), actions);
    world.RunFrames(1);
  }
  Button& AddButton(SceneObject& parent, const std::string& name, Vector2 designTopLeft) {
    SceneObject& o = parent.CreateChild(name);
    Box(o, Align::TopLeft, {200, 100}, designTopLeft);
    o.AddComponent<Image>();
    return *o.AddComponent<Button>();
  }

  TestWorld world;
  std::unique_ptr<GameWindow> window;
  RecordingWindowActions actions;
};

TEST_F(WindowInputTest, KeysAndTheWheelAreThePlayersActions) {
  struct Case {
    std::vector<std::string> keys;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"Return"}, {"advance"}},
      {{"Space"}, {"advance"}},
      {{"A"}, {"auto"}},
      {{"Escape"}, {"escape"}},
      {{"F5", "F9"}, {"quicksave", "quickload"}},
      {{"Left Ctrl"}, {"skip on", "skip off"}},  // pushed as held, then let go
      {{"B"}, {}},
  };
  for (const Case& c : cases) {
    actions.done.clear();
    for (const auto& key : c.keys) ASSERT_TRUE(window->PushKey(key)) << key;
    Pump();
    EXPECT_EQ(actions.done, c.expected) << c.keys.front();
  }
  EXPECT_FALSE(window->PushKey("NoSuchKey"));
  actions.done.clear();
  window->PushWheel(1);
  window->PushWheel(-1);
  Pump();
  EXPECT_EQ(actions.done, std::vector<std::string>{"backlog"}) << "only the wheel turned up opens the backlog";
}

TEST_F(WindowInputTest, AClickTapsTheControlItHitsAndAnEmptySpotAdvances) {
  SceneObject& canvas = world.Engine().CreateObject("Canvas");
  Button& play = AddButton(canvas, "Play", {100, 200});
  Button& locked = AddButton(canvas, "Locked", {100, 400});
  locked.SetInteractable(false);
  int plays = 0;
  int locks = 0;
  auto a = play.OnClickAsObservable().Subscribe([&](Unit) { ++plays; });
  auto b = locked.OnClickAsObservable().Subscribe([&](Unit) { ++locks; });

  window->PushClick(100, 125);  // design (200, 250): inside Play
  Pump();
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(actions.done, std::vector<std::string>{"tapped Play"});

  actions.done.clear();
  window->PushClick(100, 225);  // inside the disabled button: it swallows the click
  Pump();
  EXPECT_EQ(locks, 0);
  EXPECT_TRUE(actions.done.empty()) << "a disabled button takes the click and nothing happens";

  window->PushClick(300, 500);  // nothing there
  Pump();
  EXPECT_EQ(actions.done, std::vector<std::string>{"advance"});

  actions.done.clear();
  window->PushPress(100, 125);  // pressed on Play, let go beside it: no tap
  window->PushRelease(300, 500);
  Pump();
  EXPECT_EQ(plays, 1);
  EXPECT_TRUE(actions.done.empty());
}

TEST_F(WindowInputTest, AClickUnderADimmerReachesNothingBelowIt) {
  SceneObject& canvas = world.Engine().CreateObject("Canvas");
  Button& play = AddButton(canvas, "Play", {100, 200});
  int plays = 0;
  auto s = play.OnClickAsObservable().Subscribe([&](Unit) { ++plays; });
  SceneObject& dialog = canvas.CreateChild("Dialog");
  Stretch(dialog);
  dialog.AddComponent<Image>()->SetColor({0, 0, 0, 0.5f});
  Button& yes = AddButton(dialog, "Yes", {100, 600});
  int yeses = 0;
  auto y = yes.OnClickAsObservable().Subscribe([&](Unit) { ++yeses; });

  window->PushClick(100, 125);
  Pump();
  EXPECT_EQ(plays, 0) << "the button under the dimmer";
  window->PushClick(100, 325);
  Pump();
  EXPECT_EQ(yeses, 1) << "the dialog's own button";
}

// Over a scroll list the wheel scrolls it instead of opening the backlog, and a press that moves
// drags it without tapping the row it started on; a short wobble is still a tap.
TEST_F(WindowInputTest, TheWheelAndADragScrollTheListUnderThePointer) {
  SceneObject& canvas = world.Engine().CreateObject("Canvas");
  SceneObject& viewport = canvas.CreateChild("List");
  Box(viewport, Align::TopLeft, {400, 400}, {100, 200});  // window (50, 100) to (250, 300)
  SceneObject& content = viewport.CreateChild("Content");
  Stretch(content);
  auto* list = viewport.AddComponent<ScrollRect>();
  list->SetContent(&content);
  int taps = 0;
  std::vector<Subscription> clicks;
  for (int i = 0; i < 10; ++i) {
    SceneObject& row = content.CreateChild("Row" + std::to_string(i));
    Row(row, 100.0f * static_cast<float>(i), 100.0f);
    clicks.push_back(row.AddComponent<Button>()->OnClickAsObservable().Subscribe([&](Unit) { ++taps; }));
  }
  ASSERT_FLOAT_EQ(list->MaxOffset(), 600.0f);

  window->PushMove(150, 200);
  window->PushWheel(-2);
  Pump();
  EXPECT_FLOAT_EQ(list->Offset(), 200.0f);
  EXPECT_TRUE(actions.done.empty()) << "no backlog over a list";
  window->PushWheel(1);
  Pump();
  EXPECT_FLOAT_EQ(list->Offset(), 100.0f);

  // Up by 100 window pixels: 200 design pixels further down the list, and no tap.
  window->PushPress(150, 250);
  Pump();
  for (int y : {240, 200, 150}) window->PushMove(150, y);
  window->PushRelease(150, 150);
  Pump();
  EXPECT_FLOAT_EQ(list->Offset(), 300.0f);
  EXPECT_EQ(taps, 0);
  EXPECT_TRUE(actions.done.empty());

  window->PushPress(150, 270);  // design y 540: row 6 at this offset
  window->PushMove(150, 267);
  window->PushRelease(150, 267);
  Pump();
  EXPECT_EQ(taps, 1) << "a wobble of a few pixels is a tap";
  EXPECT_FLOAT_EQ(list->Offset(), 300.0f);

  window->PushMove(300, 500);  // away from the list the wheel opens the backlog again
  window->PushWheel(1);
  Pump();
  EXPECT_EQ(actions.done, (std::vector<std::string>{"tapped Row6", "backlog"}));
}

TEST_F(WindowInputTest, TypedTextGoesIntoTheFieldClickedAndEnterEndsTyping) {
  SceneObject& canvas = world.Engine().CreateObject("Canvas");
  SceneObject& name = canvas.CreateChild("Name");
  Box(name, Align::TopLeft, {400, 80}, {100, 200});
  auto* field = name.AddComponent<InputField>();
  field->SetCharacterLimit(4);

  window->PushText("你好");  // before any field has the focus: dropped
  Pump();
  EXPECT_EQ(field->GetText(), "");

  window->PushClick(150, 120);
  window->PushText("你好");
  window->PushText("世界!");
  Pump();
  EXPECT_EQ(field->GetText(), "你好世界") << "clipped to the field's limit";
  window->PushKey("Backspace");
  Pump();
  EXPECT_EQ(field->GetText(), "你好世");
  window->PushKey("Return");
  window->PushText("x");
  Pump();
  EXPECT_EQ(field->GetText(), "你好世");
  EXPECT_TRUE(actions.done.empty()) << "Enter ended the typing and did not advance";
}

}  // namespace
