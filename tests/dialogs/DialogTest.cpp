// The generic dialog: its built-in messages, what a shown dialog displays, the first show that
// waits for the template, click delivery and closing, and templates that cannot be used.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/Dialog.h"
#include "dialogs/DialogTemplates.h"
#include "engine/Layout.h"
#include "support/TestWorld.h"
#include "tests/dialogs/DialogFixture.h"

using dialogs_test::DialogWorld;
using dialogs_test::Listen;
using dialogs_test::Record;
using Setting = Dialog::Setting;
using Type = Dialog::Setting::Type;

namespace {

using Texts = std::array<std::string, 7>;

// The order has to match the columns of BuiltIn::texts, since the arrays are compared position by
// position.
Texts FieldsOf(const Setting& s) {
  return {s.HeaderTitle, s.Title, s.Message, s.YesButtonTitle, s.YesButtonSubTitle, s.NoButtonTitle, s.NoButtonSubTitle};
}

// The number is stored beside the enumerator so that reordering or inserting enumerators shows up
// as a failure, even when every text still matches its name.
struct BuiltIn {
  Type type;
  int value;
  Texts texts;  // header, title, message, Yes caption / sub-caption, No caption / sub-caption
};

// Built on the first call and shared from then on. The display test walks the same rows, so a row
// added here is also shown as a real dialog. An empty caption means that the dialog has no such
// button.
const std::vector<BuiltIn>& BuiltIns() {
  static const std::vector<BuiltIn> table = {
      {Type::StaminaEmpty, 0, {"!", "体力不足", "随着时间流逝将会慢慢恢复，\n不过观看广告可以立刻全部恢复，\n要全部恢复吗？", "OK", "全部恢复", "Close", "关闭"}},
      {Type::StaminaEmpty2, 1, {"!", "体力不足", "随着时间流逝将会慢慢恢复，请耐心等待", "", "", "Close", "关闭"}},
      {Type::StaminaRecover, 2, {"!", "体力恢复", "要观看视频恢复４体力吗？\n※体力不足的时候就进行恢复吧", "OK", "全部恢复", "Close", "关闭"}},
      {Type::StaminaRecovered, 3, {"!", "体力已恢复", "体力不足的时候就进行恢复吧", "", "", "Close", "关闭"}},
      {Type::StaminaMax, 4, {"!", "体力ＭＡＸ", "体力已达最大值", "", "", "Close", "关闭"}},
      {Type::CoinEmpty, 5, {"!", "金币不足", "持有金币不足，\n请选择其他选项", "", "", "Close", "关闭"}},
      {Type::CharaEvent, 6, {"", "", "", "是", "", "否", ""}},
      {Type::RestartConfirm, 7, {"!", "从头开始", "在已经开始游玩的情况下，\n虚拟形象的样子和持有金钱都会遭到重置，\n真的要从头开始游玩吗？", "OK", "从头开始游玩", "Close", "关闭"}},
      {Type::ReleaseConfirm, 8, {"!", "解禁确认", "要消耗１张票解禁吗？", "OK", "解禁", "Close", "关闭"}},
      {Type::NotReleasedDatabase, 9, {"!", "未解禁", "【条件提示】\n最后的礼物", "", "", "Close", "关闭"}},
      {Type::NotReleasedCatalog, 10, {"!", "未解禁", "【条件提示】\n真实的故事", "", "", "Close", "关闭"}},
      {Type::FavorabililtyConfirm, 11, {"!", "信息", "要确认现在的好感度吗？\n（注意：会播放广告，5秒后可关闭）", "Yes", "确认", "No", "不看"}},
      {Type::InputName, 12, {"!", "请输入你的名字。", "请确保你输入的名字\n在20个文字以内。", "OK", "决定", "", ""}},
      {Type::ResetToday, 13, {"", "", "", "Ok", "是", "Close", "否"}},
      {Type::EndPart, 14, {"", "", "", "Ok", "是", "Close", "否"}},
      {Type::RewardSelection, 15, {"!", "播放视频", "要观看视频\n选择这个选项吗？", "Yes", "观看", "No", "不看"}},
      {Type::RewardByteSelection, 16, {"!", "播放视频", "要观看视频\n选择这个兼职吗？", "Yes", "观看", "No", "不看"}},
      {Type::ErrorNotNetworkConnected, 17, {"!", "广告错误", "请确认通讯信号的状况", "", "", "Close", "关闭"}},
      {Type::ErrorFaildLoadingAd, 18, {"!", "广告错误", "广告正在准备中，\n请稍后再试", "", "", "Close", "关闭"}},
  };
  return table;
}

// What a setting holds when no table row applies. This differs from CharaEvent, which is in the
// table and has an empty header.
const Texts kBadgeOnly = {"!", "", "", "", "", "", ""};

TEST(DialogSettingTest, BuiltInMessagesAreTheTableCharacterForCharacter) {
  // The rows carry the values 0 to 18, which is why the tests below use 19 as the first value
  // outside the table.
  ASSERT_EQ(BuiltIns().size(), 19u);
  for (const auto& row : BuiltIns()) {
    SCOPED_TRACE("type " + std::to_string(row.value));
    EXPECT_EQ(static_cast<int32_t>(row.type), row.value);
    EXPECT_EQ(FieldsOf(Setting(row.type)), row.texts);
  }
}

// The table test compares one literal with another, so it would still pass if both were retyped in
// half-width form. The escaped bytes here do not depend on how the characters were typed.
TEST(DialogSettingTest, FullWidthFormsAndCaptionCaseSurvive) {
  // The forms a keyboard would type half-width by mistake, by their bytes.
  EXPECT_NE(Setting(Type::StaminaRecover).Message.find("\xEF\xBC\x94"), std::string::npos);  // ４
  EXPECT_EQ(Setting(Type::StaminaMax).Title, "\xE4\xBD\x93\xE5\x8A\x9B\xEF\xBC\xAD\xEF\xBC\xA1\xEF\xBC\xB8");  // 体力ＭＡＸ
  EXPECT_NE(Setting(Type::ReleaseConfirm).Message.find("\xEF\xBC\x91"), std::string::npos);  // １
  // Two types spell the caption "Ok" and the others that use it spell it "OK". The difference is
  // part of the expected text and must not be evened out.
  EXPECT_EQ(Setting(Type::ResetToday).YesButtonTitle, "Ok");
  EXPECT_EQ(Setting(Type::EndPart).YesButtonTitle, "Ok");
  EXPECT_EQ(Setting(Type::StaminaEmpty).YesButtonTitle, "OK");
}

TEST(DialogSettingTest, WithoutTypeOrOutsideTheTableOnlyTheBadgeIsSet) {
  EXPECT_EQ(FieldsOf(Setting()), kBadgeOnly);
  // Covers one past the last type, one before the first, a distant value and both ends of the
  // 32-bit range, so a lookup that indexes without checking both bounds would be caught.
  for (int32_t value : {19, -1, 1000, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(FieldsOf(Setting(static_cast<Type>(value))), kBadgeOnly);
  }
}

class DialogTest : public DialogWorld {};

// Shows 22 settings in turn: the 19 rows, two values outside the table and the default. None is
// closed, so the dialogs pile up under the layer and each check has to go through the pointer just
// returned.
TEST_F(DialogTest, ShownDialogDisplaysTheSettingAndOnlyCaptionedButtons) {
  std::vector<Setting> settings;
  for (const auto& row : BuiltIns()) settings.emplace_back(row.type);
  settings.emplace_back(static_cast<Type>(19));
  settings.emplace_back(static_cast<Type>(-1));
  settings.emplace_back();
  for (size_t i = 0; i < settings.size(); ++i) {
    const Setting& s = settings[i];
    SCOPED_TRACE("setting " + std::to_string(i));
    Dialog* d = ShowAndWait(Dialog::ShowAsObservable(layer, s));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(TextField(*d, "_txtHeaderTitle"), s.HeaderTitle);
    EXPECT_EQ(TextField(*d, "_txtTitle"), s.Title);
    EXPECT_EQ(TextField(*d, "_txtMessage"), s.Message);
    // A button's visibility follows its main caption. StaminaMax has no Yes caption and "Close"
    // for No, so it shows the No button alone, and a setting with nothing but the badge shows
    // neither.
    EXPECT_EQ(Visible(*d, "_btnYes"), !s.YesButtonTitle.empty());
    EXPECT_EQ(Visible(*d, "_btnNo"), !s.NoButtonTitle.empty());
    if (!s.YesButtonTitle.empty()) {
      EXPECT_EQ(ButtonField(*d, "_btnYes")->TitleText(), s.YesButtonTitle);
      EXPECT_EQ(ButtonField(*d, "_btnYes")->SubTitleText(), s.YesButtonSubTitle);
    }
    if (!s.NoButtonTitle.empty()) {
      EXPECT_EQ(ButtonField(*d, "_btnNo")->TitleText(), s.NoButtonTitle);
      EXPECT_EQ(ButtonField(*d, "_btnNo")->SubTitleText(), s.NoButtonSubTitle);
    }
    EXPECT_EQ(d->Owner().Parent(), &layer);
    EXPECT_EQ(d->Owner().Name(), "Dialog(Clone)");
  }
}

// Subscribers have to cope with both timings: the first dialog arrives a frame after the call,
// later ones before the call has returned. Code that relies on either one breaks on the other.
TEST_F(DialogTest, FirstShowWaitsForTheTemplateAndLaterShowsAreImmediate) {
  auto first = Record(Dialog::ShowAsObservable(layer, Type::StaminaEmpty2));
  EXPECT_TRUE(first->dialogs.empty());
  EXPECT_FALSE(first->completed);
  // Nothing may appear in the scene while the load is pending, not even an empty dialog.
  EXPECT_EQ(world.Engine().FindComponentOfType<Dialog>(), nullptr);
  EXPECT_EQ(layer.ChildCount(), 0u);

  world.RunFrames(1);
  ASSERT_NE(first->Dialog(), nullptr);
  EXPECT_TRUE(first->completed);
  EXPECT_EQ(TextField(*first->Dialog(), "_txtTitle"), "体力不足");

  auto second = Record(Dialog::ShowAsObservable(layer, Type::StaminaMax));
  ASSERT_NE(second->Dialog(), nullptr) << "created during the show call from the cached template";
  EXPECT_TRUE(second->completed);
  EXPECT_NE(second->Dialog(), first->Dialog());
  EXPECT_EQ(TextField(*second->Dialog(), "_txtTitle"), "体力ＭＡＸ");
}

// Both requests are made before the template is there, and the same single frame has to serve
// them. Different titles show that neither request receives the other's dialog or setting.
TEST_F(DialogTest, TwoShowsBeforeTheLoadEachShowTheirOwnDialog) {
  auto a = Record(Dialog::ShowAsObservable(layer, Type::CoinEmpty));
  auto b = Record(Dialog::ShowAsObservable(layer, Type::StaminaRecover));
  world.RunFrames(1);
  ASSERT_NE(a->Dialog(), nullptr);
  ASSERT_NE(b->Dialog(), nullptr);
  EXPECT_NE(a->Dialog(), b->Dialog());
  EXPECT_EQ(TextField(*a->Dialog(), "_txtTitle"), "金币不足");
  EXPECT_EQ(TextField(*b->Dialog(), "_txtTitle"), "体力恢复");
}

// Taps as the player makes them: "Y" and "N" tap a button, "|" lets a frame pass.
struct TapCase {
  const char* name;
  const char* taps;
  // How many clicks the caller's Yes and No streams should deliver in total. In the cases below
  // the two add up to one.
  size_t yes;
  size_t no;
};

// The first tap wins. For "Y|N" the Yes is delivered in the first frame, the No tapped afterwards
// finds its button locked, and the dialog is gone after the next frame. The result is one Yes and
// no No.
TEST_F(DialogTest, OneClickIsDeliveredWhateverFollowsIt) {
  const TapCase cases[] = {
      {"two taps on Yes in one frame", "YY", 1, 0},
      {"Yes, then Yes the next frame", "Y|Y", 1, 0},
      {"Yes, then No the next frame", "Y|N", 1, 0},
      {"No and Yes in one frame", "NY", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog* d = ShowAndWait(Dialog::ShowAsObservable(layer, Type::FavorabililtyConfirm));
    ASSERT_NE(d, nullptr);
    // The handle becomes null when the dialog is destroyed, which the plain pointer cannot show.
    engine::Handle<Dialog> handle(d);
    auto yes = Listen(d->OnClickYesAsObservable());
    auto no = Listen(d->OnClickNoAsObservable());
    // The dialog outlives the frame after a click but not the one after that, so a case such as
    // "Y||N" would look up a button on a destroyed dialog.
    for (const char* t = c.taps; *t; ++t) {
      if (*t == '|') world.RunFrames(1);
      else ControlOf(*d, *t == 'Y' ? "_btnYes" : "_btnNo")->Click();
    }
    world.RunFrames(1);
    EXPECT_EQ(yes->values.size(), c.yes);
    EXPECT_EQ(no->values.size(), c.no);
    world.RunFrames(1);
    EXPECT_EQ(handle.Get(), nullptr) << "closed after the click";
  }
}

TEST_F(DialogTest, ClickLocksBothButtonsAndClosesFirstThenTheCallerHears) {
  Dialog* d = ShowAndWait(Dialog::ShowAsObservable(layer, Type::RewardSelection));
  ASSERT_NE(d, nullptr);
  engine::Handle<Dialog> handle(d);
  // Both start false, so a handler that never runs fails the two expectations as well.
  bool closingWhenHeard = false, lockedWhenHeard = false;
  auto heard = d->OnClickYesAsObservable().Subscribe([&](const engine::Unit&) {
    closingWhenHeard = handle->IsClosing();
    lockedWhenHeard = !ControlOf(*handle, "_btnYes")->Interactable() && !ControlOf(*handle, "_btnNo")->Interactable();
  });
  ControlOf(*d, "_btnYes")->Click();
  world.RunFrames(1);
  EXPECT_TRUE(closingWhenHeard) << "the closing subscription was made first";
  EXPECT_TRUE(lockedWhenHeard);
  EXPECT_NE(handle.Get(), nullptr) << "still there in the frame of the click";
  world.RunFrames(1);
  EXPECT_EQ(handle.Get(), nullptr);
}

// Nobody subscribes to the click here, so the closing must come from the dialog itself. With the
// time scale at zero, a close that waited on scaled game time would never finish. This type has no
// Yes caption, which is why No is tapped.
TEST_F(DialogTest, ClickClosesTheDialogUnheardAndWhileGameTimeStands) {
  Dialog* d = ShowAndWait(Dialog::ShowAsObservable(layer, Type::ErrorFaildLoadingAd));
  ASSERT_NE(d, nullptr);
  engine::Handle<Dialog> handle(d);
  // An advert pauses the game; the error dialog answered meanwhile still goes.
  world.Engine().SetTimeScale(0.0);
  ControlOf(*d, "_btnNo")->Click();
  world.RunFrames(2);
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_EQ(layer.ChildCount(), 0u);
}

TEST_F(DialogTest, MissingTemplateIsReportedOnceAndNoDialogIsDelivered) {
  engine::Resources empty(world.Engine());
  // The world belongs to the fixture and outlives this local object, so the services pointer has
  // to be put back before the test returns. The checks use EXPECT, which carries on after a
  // failure and still reaches that last line.
  world.Engine().Services().resources = &empty;
  auto shown = Record(Dialog::ShowAsObservable(layer, Type::StaminaMax));
  // The load needs far fewer frames; the extra ones give a repeated load time to show itself as a
  // second log line.
  world.RunFrames(10);
  EXPECT_TRUE(shown->completed);
  EXPECT_TRUE(shown->dialogs.empty());
  EXPECT_EQ(ErrorLinesWith("Prefabs/Dialog"), 1u);
  EXPECT_EQ(world.LogLines().Lines().size(), 1u) << "no reload loop";
  EXPECT_EQ(layer.ChildCount(), 0u);
  world.Engine().Services().resources = &resources;
}

TEST_F(DialogTest, TemplateThatBuildsNoDialogIsRefusedAndNotKept) {
  // Takes the place of the template that the fixture's constructor registered under the same path.
  // It builds a text but no Dialog component.
  resources.RegisterTemplate("Prefabs/Dialog", [](engine::TemplateBuilder& b) { b.Add<engine::Text>("Title", "?"); });
  auto shown = Record(Dialog::ShowAsObservable(layer, Type::StaminaMax));
  world.RunFrames(5);
  EXPECT_TRUE(shown->completed);
  EXPECT_TRUE(shown->dialogs.empty());
  EXPECT_EQ(ErrorLinesWith("[Dialog]Prefabs/Dialog is not a dialog template"), 1u);
  EXPECT_EQ(layer.ChildCount(), 0u) << "the copy is destroyed";

  // Nothing was cached: the next show loads again, asynchronously, and finds the fixed template.
  RegisterDialogTemplates(resources);
  auto again = Record(Dialog::ShowAsObservable(layer, Type::StaminaMax));
  // An empty stream before the frame proves a new load: a cached template would have delivered the
  // dialog during the call, as in the test of later shows above.
  EXPECT_TRUE(again->dialogs.empty());
  world.RunFrames(1);
  EXPECT_NE(again->Dialog(), nullptr);
  EXPECT_EQ(ErrorLinesWith("not a dialog template"), 1u);
}

// A flow as a routine: the dialog once shown (or that it could not be), then its answer.
engine::Routine AskOnce(engine::SceneObject* parent, std::vector<std::string>* seen) {
  // Gives a value that tests false when no dialog could be shown, so it has to be checked before
  // Answer is awaited. The parent and the vector come in as pointers and must outlive the routine.
  auto dialog = co_await Dialog::Show(*parent, Type::FavorabililtyConfirm);
  if (!dialog) {
    seen->push_back("not shown");
    co_return;
  }
  seen->push_back("shown");
  switch (co_await dialog->Answer()) {
    case dialogs::DialogAnswer::Yes: seen->push_back("yes"); break;
    case dialogs::DialogAnswer::No: seen->push_back("no"); break;
    case dialogs::DialogAnswer::Closed: seen->push_back("closed"); break;
  }
}

TEST_F(DialogTest, ARoutineAwaitsTheShownDialogAndItsAnswer) {
  struct Case {
    const char* name;
    bool missingTemplate;
    // Acts on the dialog once it is shown. It is null in the case without a template, where there
    // is no dialog to act on.
    std::function<void(Dialog&, engine::OwnerScope&)> act;
    std::vector<std::string> expected;
  };
  // First, before any show has cached the template.
  const Case cases[] = {
      {"no template", true, nullptr, {"not shown"}},
      {"Yes", false, [](Dialog& d, engine::OwnerScope&) { ControlOf(d, "_btnYes")->Click(); }, {"shown", "yes"}},
      {"No", false, [](Dialog& d, engine::OwnerScope&) { ControlOf(d, "_btnNo")->Click(); }, {"shown", "no"}},
      {"taken away unanswered", false, [](Dialog& d, engine::OwnerScope&) { d.Owner().Destroy(); },
       {"shown", "closed"}},
      // The flow's owner ended: a later answer reaches nobody.
      {"owner ended", false,
       [](Dialog& d, engine::OwnerScope& owner) {
         // The owner ends before the tap. The dialog still closes on the click, as the empty layer
         // at the end of the loop shows, but the routine does not resume and "shown" stays the
         // last entry.
         owner.End();
         ControlOf(d, "_btnYes")->Click();
       },
       {"shown"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This vector and the empty resources are declared outside the owner's block, so they are
    // still alive when the owner's end stops a waiting routine.
    std::vector<std::string> seen;
    engine::Resources empty(world.Engine());
    if (c.missingTemplate) world.Engine().Services().resources = &empty;
    {
      engine::OwnerScope owner;
      world.Engine().StartRoutine(owner, AskOnce(&layer, &seen));
      world.RunFrames(2);  // the first show loads the template
      Dialog* d = world.Engine().FindComponentOfType<Dialog>();
      if (c.act) {
        ASSERT_NE(d, nullptr);
        c.act(*d, owner);
      }
      world.RunFrames(2);
      EXPECT_EQ(seen, c.expected);
    }
    // Puts the fixture's resources back before the local ones are destroyed. The frames that
    // follow let an answered dialog leave, so the next case's search by type cannot find the old
    // one.
    world.Engine().Services().resources = &resources;
    world.RunFrames(2);
    EXPECT_EQ(layer.ChildCount(), 0u);
  }
}

// The parent is destroyed after the request and before the template arrives. The stream then
// completes without a value, so a waiting caller is released. The search includes inactive
// objects, which would reveal a hidden leftover.
TEST_F(DialogTest, ParentThatGoesDuringTheLoadGetsNoDialog) {
  engine::SceneObject& panel = layer.CreateChild("Panel");
  auto shown = Record(Dialog::ShowAsObservable(panel, Type::StaminaMax));
  panel.Destroy();
  world.RunFrames(2);
  EXPECT_TRUE(shown->completed);
  EXPECT_TRUE(shown->dialogs.empty());
  EXPECT_EQ(world.Engine().FindComponentOfType<Dialog>(engine::Inactive::Include), nullptr);
}

// The second round's resources may well sit at the address the first round's had, so a template
// kept by address alone would be taken for a valid one. It would then be delivered at once and
// fail the check for an empty stream.
TEST(DialogCacheTest, EachEnginesResourcesLoadTheTemplateAnew) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    testing_support::TestWorld world;
    engine::Resources resources(world.Engine());
    world.Engine().Services().resources = &resources;
    RegisterDialogTemplates(resources);
    engine::SceneObject& layer = world.Engine().CreateObject("SystemUi");
    auto first = Record(Dialog::ShowAsObservable(layer, Type::StaminaMax));
    EXPECT_TRUE(first->dialogs.empty()) << "a template of the previous engine's resources is not reused";
    world.RunFrames(1);
    EXPECT_NE(first->Dialog(), nullptr);
    // The delivery is a temporary that goes at the end of the statement, so its dialog is compared
    // with null and not kept.
    EXPECT_NE(Record(Dialog::ShowAsObservable(layer, Type::StaminaMax))->Dialog(), nullptr);
  }
}

// No frame runs inside the block, so the load is still pending when the resources and the engine
// are destroyed. The delivery is declared outside so that it can be examined afterwards.
TEST(DialogCacheTest, LoadStillPendingWhenItsEngineGoesIsDroppedQuietly) {
  std::shared_ptr<dialogs_test::Delivery<Dialog>> shown;
  {
    testing_support::TestWorld world;
    engine::Resources resources(world.Engine());
    world.Engine().Services().resources = &resources;
    RegisterDialogTemplates(resources);
    shown = Record(Dialog::ShowAsObservable(world.Engine().CreateObject("SystemUi"), Type::StaminaMax));
  }
  // Under the address sanitizer this also shows that the pending load left no cycle behind.
  EXPECT_TRUE(shown->dialogs.empty());
  // Dropping the load is neither a value nor a completion, unlike the destroyed parent above,
  // where the stream does complete.
  EXPECT_FALSE(shown->completed);
}

// Restores the hooks the test sets: they are class-wide.
struct HookGuard {
  // Also runs when an ASSERT leaves the test early. The hooks capture the test's local vectors by
  // reference, and the fixture's world lives on after the body, so a hook left in place could
  // write to vectors that are gone.
  ~HookGuard() {
    Dialog::OnShownForTranscript = nullptr;
    Dialog::OnClosedForTranscript = nullptr;
  }
};

TEST_F(DialogTest, RunnerFindsTheNewestDialogAndHearsItShownAndClosed) {
  HookGuard guard;
  std::vector<std::string> shown, closed;
  Dialog::OnShownForTranscript = [&](const engine::Component&, const std::string& line) { shown.push_back(line); };
  Dialog::OnClosedForTranscript = [&](const engine::Component&, const std::string& line) { closed.push_back(line); };

  Dialog* older = ShowAndWait(Dialog::ShowAsObservable(layer, Type::StaminaEmpty2));
  Dialog* newer = ShowAndWait(Dialog::ShowAsObservable(layer, Type::NotReleasedDatabase));
  ASSERT_TRUE(older && newer);
  // In a raw string the \n is a backslash and a letter, while the table holds a real line break.
  // The transcript therefore escapes line breaks and keeps each dialog on one line.
  const std::string olderLine = R"(Dialog [!] "体力不足" "随着时间流逝将会慢慢恢复，请耐心等待" buttons: No "Close" / "关闭")";
  const std::string newerLine = R"(Dialog [!] "未解禁" "【条件提示】\n最后的礼物" buttons: No "Close" / "关闭")";
  EXPECT_EQ(shown, (std::vector<std::string>{olderLine, newerLine}));

  // "tap Dialog._btnNo": the newest component of that class name, its field, that object's button.
  auto byName = world.Engine().FindComponentsByTypeName("Dialog", engine::Inactive::Include);
  ASSERT_FALSE(byName.empty());
  // Matches are listed oldest first, so the newest is at the back. Inactive objects are included
  // in the search.
  EXPECT_EQ(byName.back(), newer);
  auto* target = engine::GetFieldTarget(*byName.back(), "_btnNo");
  ASSERT_NE(dynamic_cast<DialogButton*>(target), nullptr);
  auto* control = dynamic_cast<DialogButton*>(target)->Owner().GetComponent<engine::Button>();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(Dialog::NewestOpen(world.Engine()), newer);

  control->Click();
  world.RunFrames(1);
  // After one frame the answered dialog still exists but is closing, so NewestOpen passes over it
  // to the older one. The closed hook is checked a frame later, when the object has gone.
  EXPECT_EQ(Dialog::NewestOpen(world.Engine()), older) << "an answered dialog is no longer open";
  world.RunFrames(1);
  EXPECT_EQ(closed, (std::vector<std::string>{newerLine}));
  EXPECT_EQ(Dialog::NewestOpen(world.Engine())->TitleForTranscript(), "体力不足");

  ControlOf(*older, "_btnNo")->Click();
  world.RunFrames(2);
  EXPECT_EQ(Dialog::NewestOpen(world.Engine()), nullptr);
  EXPECT_EQ(closed.size(), 2u);
}

}  // namespace

// Taps by screen position, as a window delivers them: the dialog's own buttons answer, and the
// dimmer over the rest of the screen keeps the screen under it from hearing anything.
TEST_F(DialogTest, TapsByPositionReachTheDialogsButtonsAndNothingUnderIt) {
  // A button under the same layer, made before the dialog. It stands for the game screen that the
  // dialog covers.
  engine::SceneObject& under = layer.CreateChild("Under");
  engine::Stretch(under);
  auto* underButton = under.AddComponent<engine::Button>();
  auto underClicks = Listen(underButton->OnClickAsObservable());

  Dialog* d = ShowAndWait(Dialog::ShowAsObservable(layer, Type::FavorabililtyConfirm));
  ASSERT_NE(d, nullptr);
  auto yes = Listen(d->OnClickYesAsObservable());
  auto no = Listen(d->OnClickNoAsObservable());
  // Works out the middle of an object in world coordinates: a rectangle at x 100 with width 200
  // gives x 200.
  auto centre = [](engine::SceneObject& o) {
    const engine::Rect r = engine::WorldRect(o);
    return engine::Vector2{r.x + r.width / 2, r.y + r.height / 2};
  };
  engine::SceneObject& yesObject = ControlOf(*d, "_btnYes")->Owner();

  // Three points off both buttons. Each tap must hit some object, since null would mean that
  // nothing covers the screen there, and that object must not be the button underneath.
  const engine::Vector2 misses[] = {{10, 10}, {320, 568}, {630, 1126}};
  for (engine::Vector2 p : misses) {
    engine::SceneObject* hit = engine::TapAt(world.Engine(), p);
    ASSERT_NE(hit, nullptr);
    EXPECT_NE(hit, &under) << p.x << "," << p.y << " reached the screen under the dialog";
  }
  // Clicks are counted after a frame, so one delivered late would still be noticed.
  world.RunFrames(1);
  EXPECT_TRUE(underClicks->values.empty());
  EXPECT_TRUE(yes->values.empty() && no->values.empty());

  EXPECT_EQ(engine::TapAt(world.Engine(), centre(yesObject)), &yesObject);
  world.RunFrames(1);
  EXPECT_EQ(yes->values.size(), 1u);
  EXPECT_TRUE(underClicks->values.empty());
  // Gives the dialog time to close. The tap that follows repeats the second point of the list
  // above, so the dialog's absence is what lets it through to the button underneath.
  world.RunFrames(2);
  engine::TapAt(world.Engine(), {320, 568});
  world.RunFrames(1);
  EXPECT_EQ(underClicks->values.size(), 1u) << "once the dialog has closed the screen hears taps again";
}
