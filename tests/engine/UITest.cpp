// UI controls: taps are input of the next frame and reach only controls that can take them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/UI.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// A phase not listed is noted as "idle", so a click delivered at the wrong time shows in the
// failed comparison as a readable word.
std::string PhaseName(FramePhase p) {
  switch (p) {
    case FramePhase::Input: return "input";
    case FramePhase::Update: return "update";
    case FramePhase::LateUpdate: return "late";
    case FramePhase::EndOfFrame: return "end";
    default: return "idle";
  }
}

// Runs an action from inside its own update, to see when what it queues arrives.
class RunInUpdate : public Component {
  SN_COMPONENT(RunInUpdate)
 public:
  std::function<void()> action;
  void OnUpdate() override {
    // The exchange empties action before calling it, so it runs in one update only, and the action
    // may store a new one without overwriting the function that is running.
    if (action) std::exchange(action, nullptr)();
  }
};

// A click handler that is not a Button. It counts whatever reaches it and has no interactable
// state of its own, which lets a test tell blocked taps from refused buttons.
class ClickProbe : public Component, public IPointerClickHandler {
  SN_COMPONENT(ClickProbe)
 public:
  int clicks = 0;
  void OnPointerClick() override { ++clicks; }
};

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A button under Panel/Row, whose clicks are noted as "frame:phase".
struct Rig {
  // The callback captures this, so a Rig must stay where it was built. Members are initialised in
  // the order of their declaration, and each child needs its parent before it.
  explicit Rig(Engine& e)
      : engine(e),
        panel(e.CreateObject("Panel")),
        row(panel.CreateChild("Row")),
        buttonObject(row.CreateChild("Yes")),
        button(buttonObject.AddComponent<Button>()),
        sub(button->OnClickAsObservable().Subscribe([this](const Unit&) {
          clicks.push_back(std::to_string(engine.Time().frameCount) + ":" + PhaseName(engine.Phase()));
        })) {}
  Engine& engine;
  SceneObject& panel;
  SceneObject& row;
  SceneObject& buttonObject;
  Button* button;
  std::vector<std::string> clicks;
  // Declared after clicks, so the vector exists before the callback can write to it.
  Subscription sub;
};

TEST(UITest, ClickArrivesInTheInputPhaseOfTheNextFrame) {
  TestWorld world;
  Rig rig(world.Engine());
  // Uses up frame 1, so the click below must arrive in frame 2.
  world.RunFrames(1);
  rig.button->Click();
  EXPECT_TRUE(rig.clicks.empty()) << "a click is never delivered inside the call";
  world.RunFrames(1);
  EXPECT_EQ(rig.clicks, (std::vector<std::string>{"2:input"}));

  // A click made during an update waits for the next frame too.
  auto* runner = world.Engine().CreateObject("runner").AddComponent<RunInUpdate>();
  runner->action = [&] { rig.button->Click(); };
  // The first of these frames, number 3, runs the action in its update; the click it makes arrives
  // in the input phase of frame 4.
  world.RunFrames(2);
  EXPECT_EQ(rig.clicks, (std::vector<std::string>{"2:input", "4:input"}));
}

TEST(UITest, ClickCountsTheButtonsStateAtDelivery) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> change;  // made after Click(), before the frame that delivers it
    bool delivered;
  };
  // The click is already queued when change runs, so a false here means it was dropped at
  // delivery. Groups count at any level from the button's own object up to the grandparent, and
  // alpha alone blocks nothing.
  const std::vector<Case> cases = {
      {"untouched", [](Rig&) {}, true},
      {"button not interactable", [](Rig& r) { r.button->SetInteractable(false); }, false},
      {"button component disabled", [](Rig& r) { r.button->SetEnabled(false); }, false},
      {"button object inactive", [](Rig& r) { r.buttonObject.SetActive(false); }, false},
      {"grandparent inactive", [](Rig& r) { r.panel.SetActive(false); }, false},
      {"parent group not interactable", [](Rig& r) { r.row.AddComponent<CanvasGroup>()->SetInteractable(false); },
       false},
      {"grandparent group not interactable",
       [](Rig& r) { r.panel.AddComponent<CanvasGroup>()->SetInteractable(false); }, false},
      {"group on the button's own object",
       [](Rig& r) { r.buttonObject.AddComponent<CanvasGroup>()->SetInteractable(false); }, false},
      {"group lets taps through", [](Rig& r) { r.panel.AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); }, false},
      {"disabled group has no say",
       [](Rig& r) {
         auto* g = r.panel.AddComponent<CanvasGroup>();
         g->SetInteractable(false);
         g->SetEnabled(false);
       },
       true},
      {"invisible but interactable group", [](Rig& r) { r.panel.AddComponent<CanvasGroup>()->SetAlpha(0); }, true},
      {"button destroyed", [](Rig& r) { r.buttonObject.Destroy(); }, false},
  };
  // The changes are not undone, so each case builds its own world and Rig.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld world;
    Rig rig(world.Engine());
    world.RunFrames(1);
    rig.button->Click();
    c.change(rig);
    world.RunFrames(1);
    EXPECT_EQ(rig.clicks.size(), c.delivered ? 1u : 0u);
  }

  // Made interactable again before delivery: the click goes through.
  TestWorld world;
  Rig rig(world.Engine());
  rig.button->SetInteractable(false);
  // The button is locked when the click is made, yet the click is still queued, since its state is
  // checked only at delivery.
  rig.button->Click();
  rig.button->SetInteractable(true);
  world.RunFrames(1);
  EXPECT_EQ(rig.clicks.size(), 1u);
}

TEST(UITest, HandlerThatLocksTheButtonStopsTheSecondTapOfTheSameFrame) {
  TestWorld world;
  Rig rig(world.Engine());
  // Both taps are queued before the frame. Delivering the first runs this handler, which locks the
  // button, and the second is then checked against the new state.
  auto lock = rig.button->OnClickAsObservable().Subscribe([&](const Unit&) { rig.button->SetInteractable(false); });
  rig.button->Click();
  rig.button->Click();
  // A second frame is run so that a tap merely put off, and not dropped, would still be counted.
  world.RunFrames(2);
  EXPECT_EQ(rig.clicks.size(), 1u);
  // ClickNow makes the same checks.
  EXPECT_FALSE(rig.button->ClickNow());
  rig.button->SetInteractable(true);
  // ClickNow delivers inside the call, so the count is 2 below without another frame, and its
  // result tells whether the click was accepted.
  EXPECT_TRUE(rig.button->ClickNow());
  EXPECT_EQ(rig.clicks.size(), 2u);
}

TEST(UITest, TapReachesEveryClickHandlerOnTheObjectUnlessBlocked) {
  TestWorld world;
  Rig rig(world.Engine());
  // Shares its object with the Button, so one Tap has two receivers.
  auto* probe = rig.buttonObject.AddComponent<ClickProbe>();
  Tap(rig.buttonObject);
  world.RunFrames(1);
  EXPECT_EQ(probe->clicks, 1);
  EXPECT_EQ(rig.clicks.size(), 1u);

  // A group that is not interactable stops buttons, not other handlers; one that lets taps
  // through stops both.
  auto* group = rig.panel.AddComponent<CanvasGroup>();
  group->SetInteractable(false);
  Tap(rig.buttonObject);
  world.RunFrames(1);
  EXPECT_EQ(probe->clicks, 2);
  EXPECT_EQ(rig.clicks.size(), 1u);
  // The group is still not interactable, but now the tap does not reach the object at all, so the
  // probe stays at 2.
  group->SetBlocksRaycasts(false);
  Tap(rig.buttonObject);
  world.RunFrames(1);
  EXPECT_EQ(probe->clicks, 2);
}

TEST(UITest, InputFieldClipsToTheLimitInCharactersNotBytes) {
  struct Case {
    const char* name;
    int limit;
    std::string typed;
    std::string kept;
  };
  // These Chinese characters take 3 bytes each and the emoji 4, so "a星😀" is 3 characters in 8
  // bytes. Counting bytes would cut it inside the second character.
  const std::vector<Case> cases = {
      {"ascii over the limit", 5, "abcdefgh", "abcde"},
      {"chinese over the limit", 4, "星辰手记物语", "星辰手记"},
      {"chinese at the limit", 6, "星辰手记物语", "星辰手记物语"},
      {"twenty chinese characters", 20, Repeat("名", 21), Repeat("名", 20)},
      {"mixed widths", 3, "a星😀b", "a星😀"},
      {"no limit", 0, "星辰手记物语星辰手记物语", "星辰手记物语星辰手记物语"},
      {"stray byte counts as one", 2, "\xff星辰", "\xff星"},
      {"cut sequence is kept whole", 2, "a\xe6\x98", "a\xe6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld world;
    auto* field = world.Engine().CreateObject("Name").AddComponent<InputField>();
    field->SetCharacterLimit(c.limit);
    field->SetTextFromUser(c.typed);
    EXPECT_EQ(field->GetText(), "") << "typed text is input of the next frame";
    world.RunFrames(1);
    EXPECT_EQ(field->GetText(), c.kept);
  }
}

TEST(UITest, InputFieldPublishesCurrentTextThenChanges) {
  TestWorld world;
  auto* field = world.Engine().CreateObject("Name").AddComponent<InputField>();
  // Set before subscribing, so the first entry in seen shows that Subscribe itself hands over the
  // current text.
  field->SetTextWithoutNotify("星");
  std::vector<std::string> seen;
  auto sub = field->OnValueChangedAsObservable().Subscribe([&](const std::string& t) { seen.push_back(t); });
  field->SetText("星");                 // unchanged: nothing
  field->SetTextWithoutNotify("辰");    // silent
  // The text is "辰" by now although no one was told, so this is a real change and is published
  // once.
  field->SetText("手记");
  field->SetTextFromUser("第一行\n第二行");  // single line: the break goes
  world.RunFrames(1);
  field->SetInteractable(false);
  // Typed text is refused while the field is not interactable; the program's own setters are not
  // tried here.
  field->SetTextFromUser("ignored");
  world.RunFrames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"星", "手记", "第一行第二行"}));
  EXPECT_EQ(field->GetText(), "第一行第二行");

  // Lowering the limit clips what is there.
  field->SetCharacterLimit(2);
  // Two characters of the six remain, which is 6 bytes.
  EXPECT_EQ(field->GetText(), "第一");
}

TEST(UITest, ToggleAndSliderPublishTheirValues) {
  TestWorld world;
  auto& object = world.Engine().CreateObject("Controls");
  auto* toggle = object.AddComponent<Toggle>();
  std::vector<bool> toggles;
  auto t = toggle->OnValueChangedAsObservable().Subscribe([&](const bool& on) { toggles.push_back(on); });
  toggle->Click();
  // Subscribing gave the first false. The click turns the toggle on in this frame, the repeated
  // true adds nothing, and the last call adds the second false.
  world.RunFrames(1);
  toggle->SetIsOn(true);  // already on
  toggle->SetIsOn(false);
  EXPECT_EQ(toggles, (std::vector<bool>{false, true, false}));

  auto* slider = world.Engine().CreateObject("Slider").AddComponent<Slider>();
  // Set before subscribing, so the stream opens with 0, and the later values come from the calls
  // below.
  slider->SetRange(0, 10);
  std::vector<float> values;
  auto s = slider->OnValueChangedAsObservable().Subscribe([&](const float& v) { values.push_back(v); });
  // Clamped to 10, and the -1 after it to 0; the clamped value is what gets published.
  slider->SetValue(12);
  slider->SetValue(-1);
  // The range becomes 5 to 5, which pulls the value from 0 to 5 and publishes that change as well.
  slider->SetRange(5, 2);  // an upside-down range collapses onto its minimum
  EXPECT_EQ(values, (std::vector<float>{0, 10, 0, 5}));
  EXPECT_EQ(slider->MaxValue(), 5);
  // With minimum and maximum equal, the usual (value - min) / (max - min) would be 0 / 0, so a
  // plain 0 is expected.
  EXPECT_EQ(slider->NormalizedValue(), 0);
}

TEST(UITest, ImagesTakeTheirNativeSizeFromWhatTheyShow) {
  TestWorld world;
  auto& object = world.Engine().CreateObject("Pictures");
  auto* image = object.AddComponent<Image>();
  image->SetNativeSize();
  EXPECT_EQ(image->Size(), (Vector2{100, 100})) << "no sprite: the size stays";
  auto sprite = std::make_shared<Sprite>(Sprite::FromTexture(std::make_shared<Texture>(4, 4)));
  // The rect is smaller than the 4 x 4 texture, so the expected 3 x 2 can only come from the
  // sprite's rect.
  sprite->rect = {1, 1, 3, 2};
  image->SetSprite(sprite);
  image->SetNativeSize();
  EXPECT_EQ(image->Size(), (Vector2{3, 2}));

  auto* raw = object.AddComponent<RawImage>();
  // A RawImage has no sprite rect, so its size is that of the whole texture.
  raw->SetTexture(std::make_shared<Texture>(8, 5));
  raw->SetNativeSize();
  EXPECT_EQ(raw->Size(), (Vector2{8, 5}));
}

TEST(UITest, StreamOfADestroyedControlCompletesAtOnce) {
  TestWorld world;
  auto* field = world.Engine().CreateObject("Name").AddComponent<InputField>();
  // Taken while the field is alive but subscribed to after it is gone, so the stream must cope
  // without the control it came from.
  auto stream = field->OnValueChangedAsObservable();
  field->Owner().Destroy();
  world.RunFrames(1);
  bool completed = false, next = false;
  auto sub = stream.Subscribe([&](const std::string&) { next = true; }, [&] { completed = true; });
  // Already set when Subscribe returns, with no current text sent first; an observer is not left
  // waiting on a dead control.
  EXPECT_TRUE(completed);
  EXPECT_FALSE(next);
}

}  // namespace
