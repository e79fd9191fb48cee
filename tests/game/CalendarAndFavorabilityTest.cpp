// The calendar opened from the header and the favorability button and panel of the hub.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "engine/Resources.h"
#include "game/AvatarView.h"
#include "game/CalendarPanel.h"
#include "game/FavorabilityPanel.h"
#include "game/Header.h"
#include "game/ScreenWorld.h"

namespace game_test {
namespace {

using Scripts::UI::CalendarPanel;
using Scripts::UI::FavorabilityPanel;
using Scripts::UI::FavorabilltyButton;

// Resolves a wired field by its name; the result is null when the target is not a T, so a caller
// that may meet that case has to check it.
template <class T>
T* FieldOf(engine::Component& component, const char* field) {
  return dynamic_cast<T*>(engine::GetFieldTarget(component, field));
}

class CalendarTest : public ScreenWorld {
 protected:
  // Only clicks and runs no frame, which lets a test put two presses into the same frame.
  void PressCalendar() {
    auto* button = FieldOf<engine::Button>(*header->GetComponent<Header>(), "_buttonCalendar");
    ASSERT_NE(button, nullptr);
    button->Click();
  }
  std::vector<CalendarPanel*> Panels() { return world.Engine().FindComponentsOfType<CalendarPanel>(); }
  // Presses the header's button and lets the panel load and start.
  CalendarPanel* Open() {
    PressCalendar();
    world.RunFrames(4);
    // Null means that no panel exists after the four frames; with several alive, the last one in
    // the engine's list is returned.
    return Panels().empty() ? nullptr : Panels().back();
  }
  // A picture counts as shown only if it is active together with all its parents and has a sprite,
  // so a visible image whose sprite is missing fails the test too.
  static bool Shows(CalendarPanel& panel, const char* image) {
    auto* picture = FieldOf<engine::Image>(panel, image);
    return picture && picture->Owner().ActiveInHierarchy() && picture->GetSprite();
  }
  static std::string MonthText(CalendarPanel& panel) { return FieldOf<engine::Text>(panel, "_textMonth")->GetText(); }
  void Press(CalendarPanel& panel, const char* button) {
    FieldOf<engine::Button>(panel, button)->Click();
    // The frame after the click lets its effect settle, such as a closed panel leaving the list
    // that Panels returns.
    world.RunFrames(1);
  }
};

TEST_F(CalendarTest, OpensOnTheStoryMonthAndTheSwitchNamesTheOtherOne) {
  struct Case {
    int month;
    bool july;
  };
  // Months 1 and 0 stand for values outside the two pictures: whatever is not 7 is expected to
  // open on August.
  for (const Case c : {Case{7, true}, Case{8, false}, Case{1, false}, Case{0, false}}) {
    SCOPED_TRACE("Month " + std::to_string(c.month));
    Params().SetInt("Month", c.month);
    CalendarPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Owner().Parent(), &systemUi->UiParent());
    EXPECT_EQ(Shows(*panel, "_imageJuly"), c.july);
    EXPECT_EQ(Shows(*panel, "_imageAugust"), !c.july);
    // The label names where the switch leads, not what is on view. For month 7 the July picture
    // comes with ８月; one switch gives August with ７月, and a second returns to the start.
    EXPECT_EQ(MonthText(*panel), c.july ? "前往８月的日历" : "前往７月的日历");
    Press(*panel, "_buttonSwitchMonth");
    EXPECT_EQ(Shows(*panel, "_imageJuly"), !c.july);
    EXPECT_EQ(Shows(*panel, "_imageAugust"), c.july);
    EXPECT_EQ(MonthText(*panel), c.july ? "前往７月的日历" : "前往８月的日历");
    Press(*panel, "_buttonSwitchMonth");
    EXPECT_EQ(MonthText(*panel), c.july ? "前往８月的日历" : "前往７月的日历");
    Press(*panel, "_buttonClose");
    // Each round has to end with no panel left, since one still alive would keep the next Open
    // from creating its own.
    EXPECT_TRUE(Panels().empty());
  }
}

TEST_F(CalendarTest, OnlyAPanelAlreadyCreatedKeepsAnotherFromOpening) {
  // Two presses in one frame both find none yet: two loads, two panels.
  PressCalendar();
  PressCalendar();
  world.RunFrames(4);
  EXPECT_EQ(Panels().size(), 2u);
  // The third press comes when panels exist, so the count stays at 2 instead of rising to 3.
  PressCalendar();
  world.RunFrames(4);
  EXPECT_EQ(Panels().size(), 2u);
  // Panels returns its vector by value, so the loop walks a snapshot while the closing panels drop
  // out of the engine's list.
  for (CalendarPanel* panel : Panels()) Press(*panel, "_buttonClose");
  ASSERT_TRUE(Panels().empty());
  EXPECT_NE(Open(), nullptr) << "closed panels count no more";
  EXPECT_EQ(Panels().size(), 1u);
}

// Stands in for the heroine: counts how often the panel asks her to show her looks.
class HeroineProbe : public ADV::AvatarView {
  SN_COMPONENT(HeroineProbe)
 public:
  void UpdateAvatar() override { ++updates; }
  int updates = 0;
};

class FavorabilityTest : public ScreenWorld {
 protected:
  FavorabilityTest() {
    // Registers a small panel under the real template path before a button can ask for it. The
    // fields are wired by name as the panel expects them, with the probe in the heroine's place.
    world.Resources().RegisterTemplate(std::string(FavorabilityPanel::TemplatePath), [](engine::TemplateBuilder& b) {
      auto* panel = b.Add<FavorabilityPanel>(b.Root());
      b.Wire(*panel, "_textFeelingPoint", b.Add<engine::Text>("Point"));
      b.Wire(*panel, "_character", b.Add<HeroineProbe>("Heroine"));
      b.Wire(*panel, "_buttonClose", b.Add<engine::Button>("Close"));
    });
    GameAdManager::Instance()->Init();
    engine::SceneObject& canvas = *systemUi->Owner().Parent();
    hub = world.Resources().Instantiate(world.Resources().Load(ScreenTemplatePaths::StartSelectPanel), &canvas);
    // Stays null if the hub could not be made. ASSERT_ macros cannot be used in a constructor, so
    // each test checks the pointer first.
    button = hub ? hub->Find("Favorability")->GetComponent<FavorabilltyButton>() : nullptr;
    world.RunFrames(1);
  }
  engine::Button& Control() { return *FieldOf<engine::Button>(*button, "_button"); }
  engine::Animator& Animation() { return *FieldOf<engine::Animator>(*button, "_animator"); }
  // Runs frames for that many seconds, counting how often the button's turn animation starts.
  int TurnsWithin(double seconds) {
    int turns = 0;
    std::string state = Animation().CurrentStateName();
    double time = Animation().GetCurrentNormalizedTime();
    // Adding 0.5 rounds to the nearest frame: 0.12 seconds is 7.2 frames and runs 7, and 1.5
    // seconds runs 90.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
      world.RunFrames(1);
      const std::string now = Animation().CurrentStateName();
      const double t = Animation().GetCurrentNormalizedTime();
      // A turn starts when a "Turn" state is newly entered, or when the same state's time falls
      // back, which means that it was played again from the beginning. Comparing names alone would
      // miss such a restart.
      if (now.starts_with("Turn") && (now != state || t < time)) ++turns;
      state = now;
      time = t;
    }
    return turns;
  }
  FavorabilityPanel* Panel() { return world.Engine().FindComponentOfType<FavorabilityPanel>(); }
  // Names the heroine and lets the button turn on.
  void Name() {
    Params().SetString("player_name", "林 小雨");
    // Half a second spans several of the 0.1-second polls, so the button has seen the name before
    // it is checked.
    world.Advance(0.5);
    ASSERT_TRUE(Control().Interactable());
  }

  engine::SceneObject* hub = nullptr;
  FavorabilltyButton* button = nullptr;
};

TEST_F(FavorabilityTest, TheButtonFollowsTheNameWithinAPollAndOneSwitch) {
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(Params().GetString("player_name"), "プレイヤー");
  EXPECT_EQ(TurnsWithin(1.0), 0) << "unnamed, and off already";
  EXPECT_FALSE(Control().Interactable());
  EXPECT_FALSE(Animation().GetBool("IsOn"));

  Params().SetString("player_name", "林 小雨");
  world.RunFrames(7);  // one 0.1-second poll and a frame
  EXPECT_TRUE(Control().Interactable());
  EXPECT_TRUE(Animation().GetBool("IsOn"));
  EXPECT_EQ(Animation().CurrentStateName(), "TurnOn");
  EXPECT_EQ(TurnsWithin(1.5), 0) << "the polls after it leave the button as it is";
  EXPECT_EQ(Animation().CurrentStateName(), "On");

  // The name compared exactly: the heroine's default name again turns it off.
  Params().SetString("player_name", "プレイヤー");
  EXPECT_EQ(TurnsWithin(0.12), 1);
  EXPECT_FALSE(Control().Interactable());
  EXPECT_EQ(TurnsWithin(1.0), 0);
  EXPECT_EQ(Animation().CurrentStateName(), "Off");
}

TEST_F(FavorabilityTest, NoPollWhileTheButtonIsHidden) {
  ASSERT_NE(button, nullptr);
  Params().SetString("player_name", "林 小雨");
  // No frame runs between setting the name and hiding the button, so no poll can have seen the new
  // name yet.
  button->Owner().SetActive(false);
  world.Advance(0.5);
  button->Owner().SetActive(true);
  // Read before any frame runs after the button is shown again; if it were already on, it would
  // have been polled while hidden.
  EXPECT_FALSE(Control().Interactable()) << "an inactive button is not polled";
  world.RunFrames(7);
  EXPECT_TRUE(Control().Interactable());
}

TEST_F(FavorabilityTest, YesShowsTheInterstitialAndThePanelWithGroupedPoints) {
  ASSERT_NE(button, nullptr);
  Name();
  struct Case {
    int love;
    const char* shown;
  };
  // Carried across the cases because the ad count is not reset between them: 1, 2, then 3.
  int interstitials = 0;
  for (const Case c : {Case{1200, "1,200"}, Case{0, "0"}, Case{1234567, "1,234,567"}}) {
    SCOPED_TRACE(c.shown);
    Params().SetInt("Sorena_Love", c.love);
    Control().Click();
    world.RunFrames(1);
    Dialog* dialog = WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->TitleForTranscript(), "信息");
    Press(*dialog, "_btnYes");
    EXPECT_EQ(ads->interstitialsShown, ++interstitials) << "asked for as Yes is pressed";
    // Waits up to five frames for the panel and stops as soon as it exists.
    for (int i = 0; i < 5 && !Panel(); ++i) world.RunFrames(1);
    FavorabilityPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Owner().Parent(), &systemUi->UiParent());
    EXPECT_EQ(panel->Owner().LocalScale(), (engine::Vector3{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(FieldOf<engine::Text>(*panel, "_textFeelingPoint")->GetText(), c.shown);
    EXPECT_EQ(FieldOf<HeroineProbe>(*panel, "_character")->updates, 1) << "the heroine in her current looks";
    world.RunFrames(1);
    FieldOf<engine::Button>(*panel, "_buttonClose")->Click();
    world.RunFrames(2);
    EXPECT_EQ(Panel(), nullptr);
  }
}

TEST_F(FavorabilityTest, NoOnlyClosesTheQuestion) {
  ASSERT_NE(button, nullptr);
  Name();
  Control().Click();
  world.RunFrames(1);
  Dialog* dialog = WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  Press(*dialog, "_btnNo");
  // One second is far longer than the five frames the Yes path allows, so a late advertisement or
  // panel would be caught as well.
  world.Advance(1.0);
  EXPECT_EQ(ads->interstitialsShown, 0);
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_EQ(NewestDialog(), nullptr);
}

}  // namespace
}  // namespace game_test
