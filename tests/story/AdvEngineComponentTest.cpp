/*
 * Drives the story component inside a whole StoryWorld, one frame at a time, and checks what the
 * player and the disk would see. The usual path is to add the component, boot the world over a few
 * frames, start at a label, run frames, then read the page text, the log, or the marks that the
 * scenario leaves with their frame number. Much of it pins down timing: what happens in the same
 * frame, in the next one, or not inside the call. Tests about saved values build further worlds
 * over the fixture's data folder, so that a restart finds the files of the world before.
 */
#include "story/AdvEngineComponent.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/DurableWrite.h"
#include "engine/Layout.h"
#include "engine/UI.h"
#include "story/MessageWindow.h"
#include "story/SelectionDisplay.h"
#include "story/StoryWorld.h"

namespace story::testing {
namespace {

using Strings = std::vector<std::string>;

// Records, at the end of every frame, whether the custom trigger is still raised.
class TriggerProbe : public engine::Component {
  SN_COMPONENT(TriggerProbe)
 public:
  // Raises from inside the late update phase, looking the component up at each call, so a probe
  // can be spawned before the component exists as long as its flag is still off.
  void OnLateUpdate() override {
    if (raiseInLateUpdate) AdvEngineComponent::Find()->Engine().RaiseCustomTrigger();
  }
  bool raiseInLateUpdate = false;
};

// Each test gets a fresh world. Tests that need a restart or a disk that fails create their own
// worlds as locals and borrow only the data folder from this one, which outlives them.
class EngineComponentTest : public ::testing::Test {
 protected:
  StoryWorld world;
};

TEST_F(EngineComponentTest, BootLoadsOverSeveralFramesWithParametersReadyAtOnce) {
  AdvEngineComponent& adv = world.AddEngine();
  EXPECT_EQ(AdvEngineComponent::Find(), &adv);
  EXPECT_TRUE(adv.IsLoadingBootData());
  EXPECT_EQ(adv.Params().GetString("player_name"), "小葵") << "the sheet is there before the boot data";

  // Boot runs frames until the data are in and returns how many it took. The lower bound matters:
  // a boot squeezed into a single frame would fail here.
  const int frames = world.Boot();
  EXPECT_GE(frames, 3) << "hook, one frame per scenario file, then the rows";
  EXPECT_EQ(world.manager->boots, 1);
  EXPECT_FALSE(world.Logged("unknown command")) << "the custom commands were on the hook before the rows were built";
  EXPECT_TRUE(adv.Player().GetScenario().FindLabel("Choices").has_value()) << "both files, in name order";
  EXPECT_FALSE(adv.Player().IsPlaying()) << "nothing plays until a screen starts the story";
}

TEST_F(EngineComponentTest, StartRequestedDuringBootRunsOnceTheDataAreIn) {
  AdvEngineComponent& adv = world.AddEngine();
  adv.StartGame();
  // One frame is less than the three a boot takes at least, so the request made above has to wait
  // without opening the UI.
  world.RunFrames(1);
  EXPECT_TRUE(adv.IsLoadingBootData());
  EXPECT_FALSE(adv.IsUiOpen());
  world.Boot();
  EXPECT_TRUE(adv.IsUiOpen());
  // A mark is the command's name, an '@' and the frame it ran in. Comparing it with the frame
  // count right after Boot shows that the start ran in the boot's last frame, and the single entry
  // shows that it ran once.
  EXPECT_EQ(world.manager->Marks(), Strings{fmt::format("start@{}", world.Engine().Time().frameCount)})
      << "the story starts in the frame the boot finishes";
  ASSERT_NE(world.Page(), nullptr);
  EXPECT_EQ(world.Page()->text, "早上好，小葵。");
}

TEST_F(EngineComponentTest, HoldReleasedByAClickIsSeenInTheSameFrame) {
  AdvEngineComponent& adv = world.AddEngine();
  engine::Button* button = testing_support::Spawn<engine::Button>(world.Engine(), "Release");
  // The subscription is tied to the button. The handler raises the trigger from the input phase,
  // so the scenario's own step later in that frame can still see it.
  button->OnClickAsObservable().Subscribe([&adv](const engine::Unit&) { adv.Engine().RaiseCustomTrigger(); }).AddTo(button);
  world.Boot();
  adv.StartAtLabel("Hold");
  // Three frames without a mark show that the label waits for the trigger and does not simply take
  // a frame or two.
  world.RunFrames(3);
  EXPECT_TRUE(world.manager->Marks().empty()) << "held";

  button->Click();  // delivered in the input phase of the next frame
  world.RunFrames(1);
  const int64_t frame = world.Engine().Time().frameCount;
  ASSERT_EQ(world.manager->Marks().size(), 1u);
  // The mark carries the number of the frame that delivered the click. A trigger seen one frame
  // late would give the next number here.
  EXPECT_EQ(world.manager->Marks()[0], fmt::format("after_hold@{}", frame));
  // "HoldEnd" raises at the end of its own frame: the scenario goes on in the next one.
  world.RunFrames(1);
  EXPECT_EQ(world.manager->Marks().back(), fmt::format("after_end_of_frame@{}", frame + 1));
}

TEST_F(EngineComponentTest, TriggerIsLoweredAfterEveryLateUpdate) {
  // One probe is spawned before the engine component and one after it, so the raises come from
  // objects both older and newer than the one that lowers the trigger.
  auto* early = testing_support::Spawn<TriggerProbe>(world.Engine(), "Early");
  AdvEngineComponent& adv = world.AddEngine();
  auto* late = testing_support::Spawn<TriggerProbe>(world.Engine(), "Late");
  early->raiseInLateUpdate = true;
  late->raiseInLateUpdate = true;
  // A third raise comes from a frame callback in the late update phase, not from a component's own
  // method. Lowering the trigger has to come after both kinds.
  world.Engine().EveryFrame(late->Scope(), engine::FramePhase::LateUpdate,
                            [&adv] { adv.Engine().RaiseCustomTrigger(); });
  std::vector<bool> raisedAtEnd;
  // Samples the trigger at the end of the frame, once the late update phase is over.
  world.Engine().EveryFrame(late->Scope(), engine::FramePhase::EndOfFrame, [&] {
    raisedAtEnd.push_back(adv.Engine().IsCustomTriggerRaised());
  });
  world.Boot();
  adv.StartAtLabel("Hold");
  // The boot frames have been sampled too. Without them exactly one entry is left for each of the
  // four frames below.
  raisedAtEnd.clear();
  world.RunFrames(4);
  EXPECT_EQ(raisedAtEnd, (std::vector<bool>{false, false, false, false}));
  EXPECT_TRUE(world.manager->Marks().empty()) << "raises in the late phase release nothing";
}

TEST_F(EngineComponentTest, AFailingEndOfFrameWriteIsPacedReportedOnceAndStillTriedOnPause) {
  const auto file = world.DataDir() / "system_params.json";
  // The fixture's world gets no engine component here. It only supplies the folder, while this
  // second world does the writing.
  StoryWorld story;
  AdvEngineComponent& adv = story.AddEngine(kStoryData / "engine", world.DataDir());
  story.Boot();
  adv.Params().SetInt("Money", 1);
  // Zero bytes may be written before the fault strikes, so every write fails from its start. The
  // setting belongs to no world and stays until it is cleared with nullopt.
  engine::SetDurableWriteFaultAfterBytes(0);
  // The attempts listed further down lie 3, 5, 9, 17, 33, 65, 129 and 257 frames apart. The next
  // gap in that series is 513, which leads from frame 518 to 1031, far past these 600.
  story.RunFrames(600);  // ten seconds of a disk that refuses every write
  EXPECT_EQ(story.LogLines().Count("could not write " + file.string()), 1u);
  // Has to come before the pause: the pause's write is the one that must succeed, and its log line
  // counts the nine failures before it.
  engine::SetDurableWriteFaultAfterBytes(std::nullopt);
  story.Engine().SendPause(true);  // pausing does not wait for the pace
  EXPECT_NE(engine::ReadWholeFile(file).value_or("").find("\"Money\": 1"), std::string::npos);
  // Tried at frames 0, 3, 8, 17, ... 518: nine attempts in 600 frames, not 600.
  EXPECT_TRUE(story.Logged("wrote " + file.string() + " again after 9 failed attempts"));
}

TEST_F(EngineComponentTest, SystemValuesAreWrittenByTheEndOfTheFrameAndSurviveARestart) {
  const auto file = world.DataDir() / "system_params.json";
  {
    // The block ends this world before the second one reads the folder, since its last value is
    // written only when it is destroyed.
    StoryWorld first;
    AdvEngineComponent& adv = first.AddEngine(kStoryData / "engine", world.DataDir());
    first.Boot();
    // Stays empty if the file cannot be read at the end of the frame, so a missing file and a
    // wrong value fail at different checks.
    std::optional<std::string> atEnd;
    engine::OwnerScope probes;
    // Money is set in the update phase and the file is read in the end-of-frame phase of the same
    // frame. The value is found only if the component writes between the two.
    first.Engine().EveryFrame(probes, engine::FramePhase::Update, [&adv] { adv.Params().SetInt("Money", 1234); });
    first.Engine().EveryFrame(probes, engine::FramePhase::EndOfFrame, [&] { atEnd = engine::ReadWholeFile(file); });
    first.RunFrames(1);
    ASSERT_TRUE(atEnd.has_value());
    EXPECT_NE(atEnd->find("1234"), std::string::npos) << *atEnd;
    // Ends both callbacks, so that no later frame can set Money back to 1234 and hide what the
    // steps below write.
    probes.End();

    adv.Params().SetBool("Unlocked", true);
    // No frame runs between the change and the pause, so the pause itself has to bring the file up
    // to date.
    first.Engine().SendPause(true);
    EXPECT_NE(engine::ReadWholeFile(file).value_or("").find("true"), std::string::npos) << "written on pause";
    adv.Params().SetInt("Day", 9);  // per save: not in the system file
    adv.Params().SetInt("Money", 4321);
    first.Engine().Quit();
    EXPECT_NE(engine::ReadWholeFile(file).value_or("").find("4321"), std::string::npos) << "written on quit";
    // The quit has left 4321 in the file. Reading 1234 after the restart therefore proves a new
    // write at destruction, and not the one from the first frame.
    adv.Params().SetInt("Money", 1234);
    // No frame after this change: it is written when the engine goes.
  }
  StoryWorld restarted;
  // The values are read back without a boot, because parameters are there as soon as the component
  // is added.
  AdvEngineComponent& again = restarted.AddEngine(kStoryData / "engine", world.DataDir());
  EXPECT_EQ(again.Params().GetInt("Money"), 1234);
  EXPECT_TRUE(again.Params().GetBool("Unlocked"));
  // Day was set to 9 in the first world but belongs to a save, so a new world shows its default of
  // 1.
  EXPECT_EQ(again.Params().GetInt("Day"), 1);
}

TEST_F(EngineComponentTest, PagesVoicesAndTypingOfACharacter) {
  AdvEngineComponent& adv = world.AddEngine();
  // The clip lasts half a second, and the wait further down is chosen to outlast it.
  adv.Sound().RegisterClip(std::make_shared<engine::AudioClip>(engine::AudioClip{"voice_morning", 0.5}));
  // The page has seven characters, so it is still typing after the one frame that the checks below
  // allow it.
  adv.Player().SetTypingSpeed(60);  // one character a frame
  world.Boot();
  std::vector<bool> finishedSavePoints;
  // The handler stores the save point flag of each page it is called for, so the vector gives both
  // the number of calls and their content.
  auto finished = adv.AddPageFinishedHandler([&](const TextPage& page) { finishedSavePoints.push_back(page.savePoint); });
  adv.StartGame();
  world.RunFrames(1);
  ASSERT_NE(world.Page(), nullptr);
  EXPECT_EQ(world.Page()->speaker, "おとめ");
  EXPECT_TRUE(adv.IsPageTyping());
  EXPECT_TRUE(adv.IsTypingCharacter("おとめ"));
  EXPECT_FALSE(adv.IsTypingCharacter("索雷纳"));
  EXPECT_TRUE(adv.Sound().IsPlayingVoice("おとめ")) << "the row's Voice column";
  EXPECT_FALSE(adv.Sound().IsPlayingVoice("索雷纳"));

  adv.AdvancePage();  // reveals the rest at once
  world.RunFrames(1);
  EXPECT_FALSE(adv.IsPageTyping());
  EXPECT_FALSE(adv.IsTypingCharacter("おとめ"));
  // One entry means that finishing the page was reported once, although the text was completed by
  // an advance and not by typing to its end.
  EXPECT_EQ(finishedSavePoints, std::vector<bool>{true});
  world.Advance(0.5);
  EXPECT_FALSE(adv.Sound().IsPlayingVoice("おとめ")) << "the clip has ended";
  // The page enters the backlog while it is still the current one: the advance above completed its
  // text and did not move on.
  ASSERT_EQ(adv.Backlog().size(), 1u);
  EXPECT_EQ(adv.Backlog().back().text, "早上好，小葵。");
}

TEST_F(EngineComponentTest, AutomaticAdvanceAndSkip) {
  AdvEngineComponent& adv = world.AddEngine();
  // A speed of 0 leaves no typing to wait for, so the times below measure the automatic delay
  // alone.
  adv.Player().SetTypingSpeed(0);
  world.Boot();
  adv.SetAutoPage(true);
  adv.SetAutoPageDelay(0.5);
  adv.StartGame();
  world.RunFrames(1);
  EXPECT_EQ(world.PageText(), "早上好，小葵。");
  // 0.4 s is still inside the delay of 0.5 s. The next step brings the total to 0.6 s, and the
  // page has gone by then.
  world.Advance(0.4);
  EXPECT_TRUE(adv.Player().IsPageWaiting());
  world.Advance(0.2);
  EXPECT_FALSE(adv.Player().IsPageWaiting()) << "advanced after the delay";
  EXPECT_EQ(adv.Params().GetInt("Day"), 2) << "the row after the page ran";

  // Automatic paging is switched off again, so that skip is the only thing that could move the
  // story past the choices.
  adv.SetAutoPage(false);
  adv.StartAtLabel("Choices");
  world.RunFrames(1);
  EXPECT_TRUE(adv.Player().IsChoosing());
  adv.SetSkip(true);
  EXPECT_TRUE(adv.IsSkip());
  world.RunFrames(3);
  EXPECT_TRUE(adv.Player().IsChoosing()) << "skip does not pick a choice";
}

TEST_F(EngineComponentTest, SelectionDisplayShowsChoicesAndCanBeClosed) {
  AdvEngineComponent& adv = world.AddEngine();
  EXPECT_FALSE(adv.Engine().HasSelectionDisplay());
  auto* display = testing_support::Spawn<SelectionDisplay>(world.Engine(), "Selection");
  // The display makes itself known to the engine when it is spawned, before any boot. Without it
  // HasSelectionDisplay is false.
  EXPECT_TRUE(adv.Engine().HasSelectionDisplay());
  world.Boot();
  adv.StartAtLabel("Choices");
  world.RunFrames(1);
  ASSERT_EQ(display->OptionButtons().size(), 2u);
  // Takes the second option, so that a display answering with the first one whatever was clicked
  // would show the wrong page.
  display->OptionButtons()[1]->Click();
  world.RunFrames(2);
  EXPECT_EQ(world.PageText(), "右边");
  EXPECT_TRUE(display->OptionButtons().empty());

  adv.StartAtLabel("Choices");
  world.RunFrames(1);
  EXPECT_TRUE(display->IsShowing());
  // Closing picks no option. The scenario runs on into the rows that follow the choices, and the
  // first page there happens to be the one that the left option leads to.
  display->Close();
  world.RunFrames(1);
  EXPECT_FALSE(display->IsShowing());
  EXPECT_EQ(world.PageText(), "左边") << "closing lets the scenario go on after the choices";
}

TEST_F(EngineComponentTest, AnOptionNamingATemplateGetsItsButtonFromIt) {
  // Registered before the choices are shown, as the display looks the template up by this name
  // when it builds the buttons. The copy has a button on its root and a child image to recognise
  // it by.
  world.Resources().RegisterTemplate("Prefabs/TestOption", [](engine::TemplateBuilder& b) {
    b.Add<engine::Button>(b.Root());
    b.Add<engine::Image>("Badge");
  });
  AdvEngineComponent& adv = world.AddEngine();
  auto* display = testing_support::Spawn<SelectionDisplay>(world.Engine(), "Selection");
  world.Boot();
  adv.StartAtLabel("ItemChoices");
  world.RunFrames(1);
  const std::vector<engine::Button*> buttons = display->OptionButtons();
  // The label offers three cases in order: an option with a known template, one whose template
  // does not exist, and one that names none. An unknown template must not cost the player the
  // option.
  ASSERT_EQ(buttons.size(), 3u);
  Strings texts;
  // The template above adds no Text of its own, yet every button's object must carry one with the
  // option's words, or this dereference fails.
  for (engine::Button* b : buttons) texts.push_back(b->Owner().GetComponent<engine::Text>()->GetText());
  EXPECT_EQ(texts, (Strings{"带徽章的", "没有模板的", "普通的"}));
  EXPECT_NE(buttons[0]->Owner().Find("Badge"), nullptr) << "the template's own parts come along";
  // Buttons are named by their position, also when they come from a template. The search for a
  // leftover copy at the end of the test relies on that name.
  EXPECT_EQ(buttons[0]->Owner().Name(), "Option0");
  EXPECT_EQ(buttons[1]->Owner().Find("Badge"), nullptr);
  EXPECT_TRUE(world.Logged("Prefabs/NoSuchOption")) << "an unknown template is reported; the option stays";
  // Stacked, so that a tap on one reaches no other.
  for (size_t i = 1; i < buttons.size(); ++i)
    EXPECT_GE(engine::WorldRect(buttons[i]->Owner()).y, engine::WorldRect(buttons[i - 1]->Owner()).y +
                                                            engine::WorldRect(buttons[i - 1]->Owner()).height)
        << i;
  buttons[0]->Click();
  world.RunFrames(2);
  EXPECT_EQ(world.PageText(), "左边");
  EXPECT_EQ(world.Engine().FindObject("Option0"), nullptr) << "the template's copy goes with the choice";
}

TEST_F(EngineComponentTest, ChaptersLoadInALaterFrameAndJoinTheScenario) {
  AdvEngineComponent& adv = world.AddEngine();
  world.Boot();
  EXPECT_FALSE(adv.HasChapter("chapters/extra"));
  // Reads the names anew at each call, in the order the scenario holds its files. That order is
  // what the test compares.
  const auto fileNames = [&adv] {
    Strings names;
    for (const auto& file : adv.Player().GetScenario().Files()) names.push_back(file->Name());
    return names;
  };
  const Strings before = fileNames();
  ASSERT_FALSE(before.empty());
  const size_t rowsBefore = adv.Player().GetScenario().Rows().size();
  // The load is only posted here: the operation stays open and the loading flag stays up until a
  // frame runs.
  auto op = adv.LoadChapterAsync("chapters/extra");
  EXPECT_TRUE(adv.IsLoading());
  EXPECT_FALSE(op.IsDone()) << "never inside the call";
  world.RunFrames(1);
  ASSERT_TRUE(op.IsDone());
  EXPECT_TRUE(op.Result());
  EXPECT_FALSE(adv.IsLoading());
  EXPECT_TRUE(adv.HasChapter("chapters/extra"));
  // Built again from the texts the story held: every file of before, in order, then the chapter's.
  const Strings after = fileNames();
  ASSERT_GT(after.size(), before.size());
  // Compares just the front part of the new list, as long as the old one, so a chapter placed
  // between the old files would be noticed as well as a lost file.
  EXPECT_EQ(Strings(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before.size())), before);
  EXPECT_TRUE(after.back().starts_with("chapters/extra/")) << after.back();
  EXPECT_GT(adv.Player().GetScenario().Rows().size(), rowsBefore);
  adv.StartAtLabel("Extra");
  world.RunFrames(1);
  EXPECT_EQ(world.PageText(), "番外");

  // A path that climbs out of the content folder, a web address, and a path inside the folder with
  // nothing there. Each operation has to finish with false within a frame, since a caller waiting
  // for it would otherwise hang.
  for (const char* address : {"../saves/v1/scenario", "https://example.com/chapter1", "chapters/missing"}) {
    auto refused = adv.LoadChapterAsync(address);
    world.RunFrames(1);
    ASSERT_TRUE(refused.IsDone()) << address;
    EXPECT_FALSE(refused.Result()) << address;
    EXPECT_FALSE(adv.HasChapter(address)) << address;
  }
  EXPECT_TRUE(world.Logged("only addresses inside the content folder"));
  EXPECT_EQ(world.PageText(), "番外") << "failed loads leave the story alone";
}

TEST_F(EngineComponentTest, AChapterAskedForWhileBootingFollowsTheFolderFiles) {
  AdvEngineComponent& adv = world.AddEngine();
  // Read in the first frame, before any of the folder's files.
  auto op = adv.LoadChapterAsync("chapters/extra");
  world.Boot();
  ASSERT_TRUE(op.IsDone());
  EXPECT_TRUE(op.Result());
  Strings names;
  for (const auto& file : adv.Player().GetScenario().Files()) names.push_back(file->Name());
  // At least two files of the folder and one of the chapter, which the index checks below depend
  // on.
  ASSERT_GE(names.size(), 3u);
  // The chapter was read first but still comes after the folder's files: the order follows where a
  // file comes from and not when it arrived.
  EXPECT_FALSE(names[0].starts_with("chapters/"));
  EXPECT_FALSE(names[1].starts_with("chapters/"));
  EXPECT_TRUE(names.back().starts_with("chapters/extra/")) << names.back();
  adv.StartAtLabel("Extra");
  world.RunFrames(1);
  EXPECT_EQ(world.PageText(), "番外");
}

TEST_F(EngineComponentTest, ScenesReadAreKeptInThePreferencesAndWrittenOnPause) {
  AdvEngineComponent& adv = world.AddEngine();
  world.Boot();
  // Taken after the boot, so that the later numbers count only the writes caused by reading
  // scenes.
  const int saves = world.Preferences().SaveCount();
  adv.StartGame();
  world.RunFrames(2);
  ASSERT_NE(world.Page(), nullptr);
  EXPECT_EQ(adv.ReachedScenes(), (std::set<std::string, std::less<>>{"Start"}));
  // The value is already in the preferences in memory although the save count has not moved.
  // Keeping it and writing it out are separate steps.
  EXPECT_EQ(world.Preferences().GetString(AdvEngineComponent::kReachedScenesKey), "Start");
  EXPECT_EQ(world.Preferences().SaveCount(), saves) << "not a write for every scene";
  world.Engine().SendPause(true);
  EXPECT_EQ(world.Preferences().SaveCount(), saves + 1);
  // Resuming and pausing again without a new scene shows that a pause writes only when something
  // has changed.
  world.Engine().SendPause(false);
  world.Engine().SendPause(true);
  EXPECT_EQ(world.Preferences().SaveCount(), saves + 1) << "nothing new to write";
  adv.JumpScenario("Left");
  // Runs until the page appears, so that the scene \"Left\" has really been reached before the
  // quit has to write it.
  ASSERT_TRUE(world.RunToPage("左边"));
  ASSERT_TRUE(adv.ReachedScenes().count("Left"));
  world.Engine().Quit();
  EXPECT_EQ(world.Preferences().SaveCount(), saves + 2) << "and on quit";
}

// With the process ending, the story's commands are left to the system: the trace the Mark
// commands were built with is still held once the world is gone.
TEST(EngineComponentExitTest, TheStoryIsLeftToTheSystemOnlyWhenTheProcessEnds) {
  // Runs both cases so that each one checks the other: the trace is freed with an ordinary world
  // and held when the process ends.
  for (const bool ends : {false, true}) {
    SCOPED_TRACE(ends ? "process ends" : "world only");
    // Weak and declared outside the block, so it watches the trace without keeping it alive and
    // can be asked once the world is gone.
    std::weak_ptr<const Trace> trace;
    {
      StoryWorld world;
      world.AddEngine();
      world.Boot();
      ASSERT_TRUE(world.adv->Player().GetScenario().FindLabel("Start"));
      trace = world.manager->TraceHeld();
      // Has to be set before the block ends, because the world's destruction is what behaves
      // differently.
      if (ends) world.Engine().SetEndsWithProcess();
    }
    EXPECT_EQ(trace.expired(), !ends);
  }
}

TEST_F(EngineComponentTest, AChapterLoadOfAComponentDestroyedAsInputNeverRuns) {
  AdvEngineComponent& adv = world.AddEngine();
  world.Boot();
  // Posted now, due in the next frame; the component goes in that frame's input, before it.
  auto op = adv.LoadChapterAsync("chapters/extra");
  // The handler destroys the component from within the frame's input phase, while the posted load
  // is still due later in that frame.
  world.Engine().QueueInput(world.Engine().Scope(), [&adv] { adv.Owner().Destroy(); });
  // The second frame would also catch a load that was merely put off by a frame.
  world.RunFrames(2);
  EXPECT_FALSE(op.IsDone()) << "the load ran on a destroyed component";
}

TEST_F(EngineComponentTest, MessageWindowsShowTheCurrentPageWhileTheUiIsOpen) {
  AdvEngineComponent& adv = world.AddEngine();
  // Builds a window with its two text fields wired by name and returns the Text that shows the
  // page. The window's own name is what ChangeCurrentWindow looks for.
  auto makeWindow = [&](const char* name) {
    engine::SceneObject& object = world.Engine().CreateObject(name);
    engine::CreationBatch batch(world.Engine());
    auto* window = object.AddComponent<MessageWindow>();
    engine::SetFieldTarget(*window, "_text", object.AddComponent<engine::Text>());
    engine::SetFieldTarget(*window, "_nameText", object.CreateChild("Name").AddComponent<engine::Text>());
    return object.GetComponent<engine::Text>();
  };
  engine::Text* main = makeWindow("MessageWindow");
  engine::Text* sub = makeWindow("SubWindow");
  // The first frame shows the page without text and each later one adds two characters: \"早上\"
  // after two frames, \"早上好，\" after three.
  adv.Player().SetTypingSpeed(120);  // two characters a frame
  // The wish is made while the UI is closed. It is remembered and takes effect once the UI opens,
  // without being set again.
  adv.Ui().SetShowingMenuButton(true);
  world.Boot();
  EXPECT_FALSE(adv.Ui().IsShowingMenuButton()) << "not while the UI is closed";
  adv.StartGame();
  world.RunFrames(2);  // the page shows, then reveals from the next frame on
  EXPECT_TRUE(adv.Ui().IsShowingMenuButton());
  EXPECT_EQ(adv.Ui().Status(), UiStatus::Default);
  EXPECT_EQ(main->GetText(), "早上");
  EXPECT_EQ(sub->GetText(), "");

  // An unknown name returns false and is logged. The page stays where it was until the successful
  // change below.
  EXPECT_FALSE(adv.MessageWindows().ChangeCurrentWindow("Nowhere"));
  EXPECT_TRUE(world.Logged("there is no message window 'Nowhere'"));
  EXPECT_TRUE(adv.MessageWindows().ChangeCurrentWindow("SubWindow"));
  world.RunFrames(1);
  // The page moves and is not copied: the window left behind is emptied, while the new one
  // continues at the character that had been reached.
  EXPECT_EQ(main->GetText(), "");
  EXPECT_EQ(sub->GetText(), "早上好，");
  // Back to the first window, so that the last check looks at the one that would show text if the
  // UI were still open.
  EXPECT_TRUE(adv.MessageWindows().ChangeCurrentWindow(MessageWindowManager::kDefaultWindow));

  adv.CloseUi();
  world.RunFrames(1);
  EXPECT_EQ(main->GetText(), "") << "a closed UI shows no text";
}

TEST_F(EngineComponentTest, SceneGalleryReplayKeepsNoAutomaticSave) {
  AdvEngineComponent& adv = world.AddEngine();
  // With no typing, the advance near the end of the test leaves the page at once, where it would
  // otherwise only complete the text.
  adv.Player().SetTypingSpeed(0);
  world.Boot();
  // A value other than the default of 1, so that the replay's reset can be seen.
  adv.Params().SetInt("Day", 7);
  adv.StartSceneGallery("Start");
  world.RunFrames(1);
  EXPECT_TRUE(adv.IsSceneGallery());
  EXPECT_EQ(adv.Params().GetInt("Day"), 1) << "a replay starts from the defaults";
  ASSERT_EQ(world.PageText(), "早上好，小葵。");
  // The opening page is a save point, so an ordinary start would be expected to save here. The
  // replay must leave no trace in memory or on disk.
  EXPECT_FALSE(adv.Saves().HasAutoSave());
  EXPECT_FALSE(std::filesystem::exists(world.DataDir() / "save_auto.json"));

  // An ordinary start ends the replay, and from then on automatic saves are made again.
  adv.StartAtLabel("Left");
  world.RunFrames(1);
  EXPECT_FALSE(adv.IsSceneGallery());
  adv.AdvancePage();
  world.RunFrames(1);
  EXPECT_TRUE(adv.IsEndScenario());
  EXPECT_TRUE(adv.Saves().HasAutoSave());
}

TEST_F(EngineComponentTest, UnknownStartLabelEndsTheStory) {
  AdvEngineComponent& adv = world.AddEngine();
  world.Boot();
  adv.StartAtLabel("NoSuchLabel");
  world.RunFrames(1);
  // The log puts a '*' before the label, though the caller passed it without one.
  EXPECT_TRUE(world.Logged("cannot start at unknown label '*NoSuchLabel'"));
  EXPECT_TRUE(adv.IsEndScenario()) << "the story screen returns to the title instead of waiting for ever";
}

}  // namespace
}  // namespace story::testing
