// The specialised dialogs: name input, login bonus, the three fading full-screen dialogs and the
// review prompt, each with its own template.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/CharaEventDialog.h"
#include "dialogs/Dialog.h"
#include "dialogs/EndPartDialog.h"
#include "dialogs/InputDialog.h"
#include "dialogs/LoginDialog.h"
#include "dialogs/ResetDialog.h"
#include "dialogs/ReviewDialog.h"
#include "engine/Animator.h"
#include "engine/UI.h"
#include "tests/dialogs/DialogFixture.h"

using dialogs_test::DialogWorld;
using dialogs_test::Listen;
using dialogs_test::Record;
using Setting = Dialog::Setting;
using Type = Dialog::Setting::Type;
using namespace Scripts::UI;

namespace {

// Any dialog class's show, seen as the component it delivers.
using ShowFn = std::function<engine::Observable<engine::Component*>(engine::SceneObject&)>;
// Upcasts whatever the stream delivers, so shows with six different result types fit the single
// ShowFn signature and can stand in one table. The conversion in the lambda is implicit, so a
// class that does not derive from Component is refused at compile time.
template <class D>
engine::Observable<engine::Component*> AsComponent(const engine::Observable<D*>& s) {
  return s.Select([](D* d) -> engine::Component* { return d; });
}

// Captions both buttons by hand instead of taking a built-in type. The built-in InputName type
// shows no No button, so tests that want both buttons use this setting.
Setting BothButtons() {
  Setting s;
  s.Title = "名字";
  s.Message = "请输入名字";
  s.YesButtonTitle = "OK";
  s.YesButtonSubTitle = "决定";
  s.NoButtonTitle = "Close";
  s.NoButtonSubTitle = "关闭";
  return s;
}

class SpecialisedDialogsTest : public DialogWorld {
 protected:
  // Gives null both when the named field has no target and when its target is not an InputField.
  // Callers dereference the result directly, so pass just names that the dialog's template wires
  // up.
  engine::InputField* Field(engine::Component& d, std::string_view name) {
    return dynamic_cast<engine::InputField*>(engine::GetFieldTarget(d, name));
  }
};

// Every case goes through a first show, which needs a frame to load the template, and a second
// show, which must deliver without one. In between, the instance is checked by its type name, its
// object's name and its wired fields.
TEST_F(SpecialisedDialogsTest, EachClassHasItsOwnTemplateAndIsFoundByItsName) {
  struct Case {
    const char* typeName;
    const char* path;
    ShowFn show;
    std::vector<const char*> fields;
  };
  // The field lists differ because the templates do: the login dialog has a pair of form objects,
  // the fading ones an animator, and for the review prompt just the two buttons are checked.
  const std::vector<Case> cases = {
      {"InputDialog", "Prefabs/InputDialog",
       [](auto& p) { return AsComponent(InputDialog::ShowAsObservable(p, BothButtons())); },
       {"_btnYes", "_btnNo", "_txtTitle", "_inputField1", "_inputField2"}},
      {"LoginDialog", "Prefabs/DialogLogin",
       [](auto& p) { return AsComponent(LoginDialog::ShowAsObservable(p, Type::ResetToday)); },
       {"_btnYes", "_btnNo", "_txtMessage", "_firstObjects", "_normalObjects"}},
      {"ResetDialog", "Prefabs/DialogReset",
       [](auto& p) { return AsComponent(ResetDialog::ShowAsObservable(p, Type::ResetToday)); },
       {"_btnYes", "_btnNo", "_txtTitle", "_animator"}},
      {"EndPartDialog", "Prefabs/DialogEndPart",
       [](auto& p) { return AsComponent(EndPartDialog::ShowAsObservable(p, Type::ResetToday)); },
       {"_btnYes", "_btnNo", "_txtTitle", "_animator"}},
      {"CharaEventDialog", "Prefabs/DialogCharaEvent",
       [](auto& p) { return AsComponent(CharaEventDialog::ShowAsObservable(p, Type::CharaEvent)); },
       {"_btnYes", "_btnNo", "_txtTitle", "_animator"}},
      {"ReviewDialog", "Prefabs/DialogReview", [](auto& p) { return AsComponent(ReviewDialog::ShowAsObservable(p)); },
       {"_btnYes", "_btnNo"}},
  };
  // The generic template is loaded and cached first: no other class may build from it.
  ASSERT_NE(ShowAndWait(Dialog::ShowAsObservable(layer, Type::StaminaMax)), nullptr);
  // Dialogs from earlier turns are left open on the same layer, so lookups here have to tell the
  // classes apart and not merely find some dialog.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typeName);
    // Recording starts before a frame runs. A dialog that arrived already at this point would have
    // come from a template cached by another class.
    auto shown = Record(c.show(layer));
    EXPECT_TRUE(shown->dialogs.empty()) << "its own first load";
    world.RunFrames(1);
    engine::Component* d = shown->Dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->TypeName(), c.typeName);
    // "Prefabs/" is eight characters long, so "Prefabs/DialogLogin" is cut to "DialogLogin" and
    // the instance must be called "DialogLogin(Clone)". A path in another folder would need
    // another offset.
    EXPECT_EQ(d->Owner().Name(), std::string(c.path).substr(8) + "(Clone)");
    auto byName = world.Engine().FindComponentsByTypeName(c.typeName, engine::Inactive::Include);
    ASSERT_FALSE(byName.empty());
    // The lookup happens before the second show below, while d is still the newest instance of its
    // class; after that show the last entry could be another one.
    EXPECT_EQ(byName.back(), d);
    for (const char* field : c.fields) EXPECT_NE(engine::GetFieldTarget(*d, field), nullptr) << field;
    // No frame runs between this show and the question for its dialog, so a non-null answer proves
    // delivery within the call itself.
    EXPECT_NE(Record(c.show(layer))->Dialog(), nullptr) << "cached for the second show";
  }
}

// Uses a plain TEST and not the fixture, since the point is a world in which the dialog templates
// cannot be found. Failure has to look the same for all six classes: one error line, a completed
// stream without a value, and nothing left on the layer.
TEST(SpecialisedDialogsMissingTest, MissingTemplateIsReportedByItsPath) {
  struct Case {
    const char* path;
    ShowFn show;
  };
  const std::vector<Case> cases = {
      {"Prefabs/InputDialog", [](auto& p) { return AsComponent(InputDialog::ShowAsObservable(p, Type::InputName)); }},
      {"Prefabs/DialogLogin", [](auto& p) { return AsComponent(LoginDialog::ShowAsObservable(p, Setting(), true)); }},
      {"Prefabs/DialogReset", [](auto& p) { return AsComponent(ResetDialog::ShowAsObservable(p, Type::ResetToday)); }},
      {"Prefabs/DialogEndPart", [](auto& p) { return AsComponent(EndPartDialog::ShowAsObservable(p, Type::ResetToday)); }},
      {"Prefabs/DialogCharaEvent",
       [](auto& p) { return AsComponent(CharaEventDialog::ShowAsObservable(p, Type::CharaEvent)); }},
      {"Prefabs/DialogReview", [](auto& p) { return AsComponent(ReviewDialog::ShowAsObservable(p)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // A new world for each case gives each an empty log, which the check for exactly one line
    // below depends on.
    testing_support::TestWorld world;
    engine::SceneObject& layer = world.Engine().CreateObject("SystemUi");
    auto shown = Record(c.show(layer));
    // Five frames are more than the single frame a successful first load takes in the test above,
    // so a late dialog or a repeated error would still show up.
    world.RunFrames(5);
    // Completion matters as much as the missing dialog: a caller waiting for the stream to end
    // would otherwise hang after a failed load.
    EXPECT_TRUE(shown->completed);
    EXPECT_TRUE(shown->dialogs.empty());
    // An assertion and not an expectation, because the next lines index the first log entry and
    // must not run on an empty list.
    ASSERT_EQ(world.LogLines().Lines().size(), 1u);
    EXPECT_EQ(world.LogLines().Lines()[0].level, engine::LogLevel::Error);
    EXPECT_NE(world.LogLines().Lines()[0].text.find(c.path), std::string::npos);
    EXPECT_EQ(layer.ChildCount(), 0u);
  }
}

// --- name input

TEST_F(SpecialisedDialogsTest, InputDialogEnablesYesOnlyWhileBothFieldsHoldText) {
  InputDialog* d = ShowAndWait(InputDialog::ShowAsObservable(layer, BothButtons()));
  ASSERT_NE(d, nullptr);
  engine::Button* yes = ControlOf(*d, "_btnYes");
  ASSERT_NE(yes, nullptr);
  EXPECT_FALSE(yes->Interactable()) << "both fields start empty";
  struct Step {
    const char* field;
    const char* text;
    bool yesEnabled;
  };
  // The steps build on each other, so their order counts. After the second step the fields hold
  // "张" and "三" and Yes is on; clearing the first turns it off although the second still holds
  // "三"; "李" turns it on again without touching the second field. The last two steps repeat this
  // for the other field.
  const Step steps[] = {
      {"_inputField1", "张", false}, {"_inputField2", "三", true}, {"_inputField1", "", false},
      {"_inputField1", "李", true},  {"_inputField2", "", false},  {"_inputField2", "四", true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.field) + " = \"" + s.text + "\"");
    Field(*d, s.field)->SetTextFromUser(s.text);  // as the player types it
    world.RunFrames(1);
    EXPECT_EQ(yes->Interactable(), s.yesEnabled);
  }
}

TEST_F(SpecialisedDialogsTest, InputDialogYesHandsOverBothNamesOnceAndCloses) {
  InputDialog* d = ShowAndWait(InputDialog::ShowAsObservable(layer, BothButtons()));
  ASSERT_NE(d, nullptr);
  // The handle answers null once the dialog is destroyed, so the end of the test can ask about it
  // without following a dangling pointer.
  engine::Handle<InputDialog> handle(d);
  Field(*d, "_inputField1")->SetTextFromUser("张");
  Field(*d, "_inputField2")->SetTextFromUser("三");
  // Yes starts disabled, so the typed names get a frame to take effect before the click.
  world.RunFrames(1);
  // Listening has to start before the click, or the one answer could pass unheard.
  auto answers = Listen(d->OnClickYesAsObservable());
  ControlOf(*d, "_btnYes")->Click();
  world.RunFrames(1);
  // A second tap before the dialog has gone must not hand the names over again, even after an
  // edit that would enable Yes.
  Field(*d, "_inputField2")->SetTextFromUser("五");
  // This still goes through d, so it relies on the dialog surviving the frame after the first
  // click. The expected answer below therefore holds "三", the text at the first click, and not the
  // later "五".
  ControlOf(*d, "_btnYes")->Click();
  world.RunFrames(1);
  ASSERT_EQ(answers->values.size(), 1u);
  EXPECT_EQ(answers->values[0], (InputDialog::Texts{"张", "三"}));
  EXPECT_EQ(handle.Get(), nullptr);
}

// With no setting of its own, the caller gets the texts of the built-in type, and the No button is
// hidden instead of being shown without a caption.
TEST_F(SpecialisedDialogsTest, InputDialogOfTheBuiltInNameTypeHasNoNoButtonAndTakesTwentyCharacters) {
  InputDialog* d = ShowAndWait(InputDialog::ShowAsObservable(layer, Type::InputName));
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(Visible(*d, "_btnYes"));
  EXPECT_FALSE(Visible(*d, "_btnNo"));
  EXPECT_EQ(ButtonField(*d, "_btnYes")->TitleText(), "OK");
  EXPECT_EQ(ButtonField(*d, "_btnYes")->SubTitleText(), "决定");
  EXPECT_EQ(TextField(*d, "_txtTitle"), "请输入你的名字。");
  EXPECT_EQ(TextField(*d, "_txtMessage"), "请确保你输入的名字\n在20个文字以内。");
  for (const char* name : {"_inputField1", "_inputField2"}) {
    SCOPED_TRACE(name);
    // The text is 22 characters, two over the limit, and the last two must be dropped. Since each
    // of them takes three bytes in UTF-8, the 20 that remain are 60 bytes; a limit counted in
    // bytes would cut after the sixth character.
    Field(*d, name)->SetTextFromUser("一二三四五六七八九十一二三四五六七八九十超出");
    world.RunFrames(1);
    EXPECT_EQ(Field(*d, name)->GetText(), "一二三四五六七八九十一二三四五六七八九十");
  }
}

// --- login bonus

TEST_F(SpecialisedDialogsTest, LoginDialogShowsItsFormAndTheMessageOnlyForLaterLogins) {
  // Must equal the text stored in the login template, because two of the three cases expect it to
  // remain untouched.
  const std::string templateMessage = "登录奖励正在慢慢累积中，\n要观看视频获得3倍奖励吗？";
  const std::string offer = "已累积『203金币』\n要观看视频获得3倍奖励吗？";
  struct Case {
    const char* name;
    bool isFirst;
    std::string message;
    std::string shownMessage;
  };
  // The message is applied when two things hold: the login is a later one and the message is not
  // empty. The first case fails the first condition, the last case fails the second, and both fall
  // back to the template's text.
  const Case cases[] = {
      {"first login ignores the message", true, offer, templateMessage},
      {"later login shows the message", false, offer, offer},
      {"later login without a message keeps the template's", false, "", templateMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Setting s;
    // Header and title are decoys. They differ from the template's "!" and "登录奖励", so the checks
    // below fail if the dialog ever starts applying them.
    s.HeaderTitle = "?";
    s.Title = "不会显示";
    s.Message = c.message;
    s.YesButtonTitle = "Ok";
    s.YesButtonSubTitle = "确定";
    s.NoButtonTitle = "Close";
    s.NoButtonSubTitle = "关闭";
    LoginDialog* d = ShowAndWait(LoginDialog::ShowAsObservable(layer, s, c.isFirst));
    ASSERT_NE(d, nullptr);
    // These two fields point at whole objects and not at components, hence the cast to
    // SceneObject. Exactly one of them is active, depending on the login.
    auto* first = dynamic_cast<engine::SceneObject*>(engine::GetFieldTarget(*d, "_firstObjects"));
    auto* normal = dynamic_cast<engine::SceneObject*>(engine::GetFieldTarget(*d, "_normalObjects"));
    ASSERT_TRUE(first && normal);
    EXPECT_EQ(first->ActiveSelf(), c.isFirst);
    EXPECT_EQ(normal->ActiveSelf(), !c.isFirst);
    EXPECT_EQ(TextField(*d, "_txtMessage"), c.shownMessage);
    EXPECT_EQ(TextField(*d, "_txtHeaderTitle"), "!") << "never set";
    EXPECT_EQ(TextField(*d, "_txtTitle"), "登录奖励") << "never set";
    // Captions do come from the setting, on a first login too, unlike the header and title.
    EXPECT_EQ(ButtonField(*d, "_btnYes")->SubTitleText(), "确定");
  }
}

// Closing takes two frames: after the first the dialog still exists with both buttons disabled,
// after the second it is gone. The button checks in between go through d and so have to stay ahead
// of the second frame.
TEST_F(SpecialisedDialogsTest, LoginDialogClosesOnEitherButton) {
  for (const char* button : {"_btnYes", "_btnNo"}) {
    SCOPED_TRACE(button);
    LoginDialog* d = ShowAndWait(LoginDialog::ShowAsObservable(layer, Type::ResetToday));
    ASSERT_NE(d, nullptr);
    engine::Handle<LoginDialog> handle(d);
    ControlOf(*d, button)->Click();
    world.RunFrames(1);
    EXPECT_FALSE(ControlOf(*d, "_btnYes")->Interactable());
    EXPECT_FALSE(ControlOf(*d, "_btnNo")->Interactable());
    world.RunFrames(1);
    EXPECT_EQ(handle.Get(), nullptr);
  }
}

// --- the three fading dialogs

struct FadingCase {
  const char* name;
  // ResetDialog and EndPartDialog share ResetToday, so their expected captions are the same and
  // just the template's title tells them apart.
  Type builtIn;
  // Returns the base class, so that one test body can drive all three dialogs.
  std::function<engine::Observable<Dialog*>(engine::SceneObject&, const Setting&)> show;
  // Expected when the setting leaves its title empty.
  const char* templateTitle;
  std::vector<std::string> captions;  // Yes, Yes sub, No, No sub of the built-in type
};

// Binds the class at compile time and hides it behind a common function type. The upcast to Dialog
// is done per delivered value, since an Observable of a derived pointer is a different type from
// an Observable of a base pointer.
template <class D>
std::function<engine::Observable<Dialog*>(engine::SceneObject&, const Setting&)> FadingShow() {
  return [](engine::SceneObject& p, const Setting& s) {
    return D::ShowAsObservable(p, s).Select([](D* d) -> Dialog* { return d; });
  };
}

const std::vector<FadingCase>& FadingCases() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid for both tests that loop over it.
  static const std::vector<FadingCase> cases = {
      {"ResetDialog", Type::ResetToday, FadingShow<ResetDialog>(), "重置今天", {"Ok", "是", "Close", "否"}},
      {"EndPartDialog", Type::ResetToday, FadingShow<EndPartDialog>(), "本章完", {"Ok", "是", "Close", "否"}},
      {"CharaEventDialog", Type::CharaEvent, FadingShow<CharaEventDialog>(), "特别事件", {"是", "", "否", ""}},
  };
  return cases;
}

// Shows each dialog twice: first with its plain built-in type, then with a title of its own and no
// No caption. The first one stays open as the reference for the second.
TEST_F(SpecialisedDialogsTest, FadingDialogsKeepTheirTemplateTextsForEmptyFields) {
  for (const auto& c : FadingCases()) {
    SCOPED_TRACE(c.name);
    Dialog* d = ShowAndWait(c.show(layer, Setting(c.builtIn)));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(TextField(*d, "_txtHeaderTitle"), "!");
    EXPECT_EQ(TextField(*d, "_txtTitle"), c.templateTitle);
    EXPECT_FALSE(TextField(*d, "_txtMessage").empty());
    // Comparing the four captions as one list prints them together on failure. The CharaEvent type
    // has empty sub captions, and these must come out empty instead of keeping a template's text.
    EXPECT_EQ((std::vector<std::string>{ButtonField(*d, "_btnYes")->TitleText(), ButtonField(*d, "_btnYes")->SubTitleText(),
                                        ButtonField(*d, "_btnNo")->TitleText(), ButtonField(*d, "_btnNo")->SubTitleText()}),
              c.captions);

    Setting own(c.builtIn);
    own.Title = "自己的标题";
    // Only the main caption is cleared; the sub caption is not touched. An empty main caption
    // alone is thus enough to hide the button.
    own.NoButtonTitle.clear();
    auto shown = Record(c.show(layer, own));
    // No frame is run first: the template was loaded by the show above, so this dialog arrives at
    // once.
    ASSERT_NE(shown->Dialog(), nullptr);
    EXPECT_EQ(TextField(*shown->Dialog(), "_txtTitle"), "自己的标题");
    // The message was not changed in the setting, so both dialogs must show the same one.
    EXPECT_EQ(TextField(*shown->Dialog(), "_txtMessage"), TextField(*d, "_txtMessage"));
    EXPECT_FALSE(Visible(*shown->Dialog(), "_btnNo"));
  }
}

// The delay is checked from both sides. At 60 frames a second, 60 frames after the one that
// handled the click make 1.0 s, short of 1.01 s, so the dialog must remain; one more makes about
// 1.017 s and it must be gone.
TEST_F(SpecialisedDialogsTest, FadingDialogsFadeOutAndGoAfterOneSecondAndAHundredth) {
  for (const auto& c : FadingCases()) {
    for (const char* button : {"_btnYes", "_btnNo"}) {
      SCOPED_TRACE(std::string(c.name) + " " + button);
      Dialog* d = ShowAndWait(c.show(layer, Setting(c.builtIn)));
      ASSERT_NE(d, nullptr);
      engine::Handle<Dialog> handle(d);
      auto* animator = dynamic_cast<engine::Animator*>(engine::GetFieldTarget(*d, "_animator"));
      ASSERT_NE(animator, nullptr);
      // Both streams are recorded whichever button is clicked. The two extra taps during the fade
      // would raise the sum of answers from 1 to 3 if they got through.
      auto yes = Listen(d->OnClickYesAsObservable());
      auto no = Listen(d->OnClickNoAsObservable());

      ControlOf(*d, button)->Click();
      world.RunFrames(1);
      EXPECT_EQ(animator->CurrentStateName(), "FadeOut");
      EXPECT_FALSE(ControlOf(*d, "_btnYes")->Interactable());
      EXPECT_FALSE(ControlOf(*d, "_btnNo")->Interactable());
      // Taps during the fade do nothing.
      ControlOf(*d, "_btnYes")->Click();
      ControlOf(*d, "_btnNo")->Click();
      world.RunFrames(60);  // one second after the click
      ASSERT_NE(handle.Get(), nullptr) << "still fading";
      EXPECT_EQ(yes->values.size() + no->values.size(), 1u);
      world.RunFrames(1);
      EXPECT_EQ(handle.Get(), nullptr);
    }
  }
}

// --- review prompt

TEST_F(SpecialisedDialogsTest, ReviewDialogAsksOnlyPlayersWhoHaveNotReviewed) {
  struct Case {
    const char* name;
    std::function<void(engine::MemoryPreferences&)> prepare;
    bool shown;
  };
  // A missing key has to count as not reviewed, the same as a stored 0; otherwise new players
  // would never be asked.
  const Case cases[] = {
      {"no value", [](auto& p) { p.DeleteKey("PlayerPrefs.IsReviewedKey"); }, true},
      {"value 0", [](auto& p) { p.SetInt("PlayerPrefs.IsReviewedKey", 0); }, true},
      {"value 1", [](auto& p) { p.SetInt("PlayerPrefs.IsReviewedKey", 1); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag is set before the show, because a player who has reviewed is turned away within the
    // call, before any frame runs.
    c.prepare(world.Preferences());
    auto shown = Record(ReviewDialog::ShowAsObservable(layer));
    if (!c.shown) {
      EXPECT_TRUE(shown->completed) << "completes at once";
    }
    // Two frames cover the load of the template on the first turn; for a reviewed player they
    // confirm that nothing arrives late.
    world.RunFrames(2);
    EXPECT_TRUE(shown->completed);
    EXPECT_EQ(shown->dialogs.size(), c.shown ? 1u : 0u);
  }
}

// Covers the gap between the call and the end of the load. The flag is unset when the show begins
// and set before a frame has run, so the check at the start passes and the later one must stop the
// dialog. This needs a template that is not cached yet, which a new fixture for each test
// provides.
TEST_F(SpecialisedDialogsTest, ReviewDialogLooksAtTheFlagAgainOnceItsTemplateHasLoaded) {
  auto shown = Record(ReviewDialog::ShowAsObservable(layer));
  world.Preferences().SetInt("PlayerPrefs.IsReviewedKey", 1);
  world.RunFrames(2);
  EXPECT_TRUE(shown->completed);
  EXPECT_TRUE(shown->dialogs.empty());
  // The late refusal must not leave an instance behind on the layer.
  EXPECT_EQ(layer.ChildCount(), 0u);
}

TEST_F(SpecialisedDialogsTest, ReviewDialogShowsItsTemplatesPromptAndTakesOneAnswer) {
  ReviewDialog* d = ShowAndWait(ReviewDialog::ShowAsObservable(layer));
  ASSERT_NE(d, nullptr);
  engine::Handle<ReviewDialog> handle(d);
  EXPECT_EQ(d->TitleForTranscript(), "喜欢这个游戏吗？");
  EXPECT_EQ(ButtonField(*d, "_btnYes")->SubTitleText(), "去评价");
  // The prompt counts as an open dialog like the others, so code that asks for the newest one
  // finds it.
  EXPECT_EQ(Dialog::NewestOpen(world.Engine()), d);
  auto yes = Listen(d->OnClickYesAsObservable());
  auto no = Listen(d->OnClickNoAsObservable());
  ControlOf(*d, "_btnYes")->Click();
  world.RunFrames(1);
  // The dialog is still there for a moment: a No now must not answer a second time.
  ASSERT_NE(handle.Get(), nullptr);
  // Sent to a dialog that has already answered Yes; the empty No list below shows that it was
  // dropped.
  ControlOf(*d, "_btnNo")->Click();
  world.RunFrames(1);
  EXPECT_EQ(yes->values.size(), 1u);
  EXPECT_EQ(no->values.size(), 0u);
  EXPECT_EQ(handle.Get(), nullptr);
}

}  // namespace
