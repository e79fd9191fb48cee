#include "story/ScenarioPlayer.h"

#include <cctype>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "story/AdvEngine.h"
#include "story/Command.h"
#include "story/EngineCommands.h"
#include "story/FakeVariables.h"

namespace story {
namespace {

const std::string kData = std::string(SN_TEST_DATA) + "/story/scenario/";

using story_test::FakeVariables;

// What the probe commands saw: "mark@frame" entries.
struct Trace {
  std::vector<std::string> entries;
  int frame = 0;
  void Add(const std::string& what) { entries.push_back(fmt::format("{}@{}", what, frame)); }
};

// "Mark": records Arg1. Does not hold.
class MarkCommand : public CommandBase {
 public:
  MarkCommand(const ScenarioRow& row, Trace& trace) : CommandBase(row), trace_(trace) {}
  void DoCommand(AdvEngine&) override { trace_.Add(Row().ReadString("Arg1")); }

 private:
  Trace& trace_;
};

// "Hold": holds the scenario with "WaitCustom". "HoldRaise" also raises the trigger inside
// DoCommand; "HoldJump" raises and jumps to Arg1 inside DoCommand, as a command whose result
// is known at once does.
class HoldCommand : public CommandBase {
 public:
  HoldCommand(const ScenarioRow& row, Trace& trace) : CommandBase(row), trace_(trace) {}
  void DoCommand(AdvEngine& engine) override {
    trace_.Add("hold");
    if (Row().CommandName() != "Hold") engine.RaiseCustomTrigger();
    if (Row().CommandName() == "HoldJump") engine.JumpScenario(Row().ReadLabel("Arg1"));
  }
  std::vector<std::string> GetExtraStepIds(const CommandBase*) const override {
    return {std::string(kWaitCustomStepId)};
  }
  std::vector<std::string> GetJumpLabels() const override { return {Row().ReadLabel("Arg2")}; }

 private:
  Trace& trace_;
};

// "Await": holds with "WaitCustom" like a command waiting for an answer; its row run's work
// records when the run ends.
class AwaitCommand : public CommandBase {
 public:
  AwaitCommand(const ScenarioRow& row, Trace& trace) : CommandBase(row), trace_(trace) {}
  void DoCommand(AdvEngine&) override {
    trace_.Add("await");
    RunScope().Add(engine::Subscription([this] { trace_.Add("run ended"); }));
  }
  std::vector<std::string> GetExtraStepIds(const CommandBase*) const override {
    return {std::string(kWaitCustomStepId)};
  }

 private:
  Trace& trace_;
};

class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest() {
    vars_.values = {{"Money", 0}, {"Flag", false}, {"player_name", "小雪"}};
    hookHandle_ = engine_.CommandHook().Add(
        [this](const std::string& id, const ScenarioRow& row, SettingDataManager&,
               std::unique_ptr<CommandBase>& command) {
          if (id == "Mark") command = std::make_unique<MarkCommand>(row, trace_);
          if (id == "Await") command = std::make_unique<AwaitCommand>(row, trace_);
          if (id == "Hold" || id == "HoldRaise" || id == "HoldJump") {
            command = std::make_unique<HoldCommand>(row, trace_);
          }
        },
        {"Mark", "Await", "Hold", "HoldRaise", "HoldJump"});
    Player().SetTypingSpeed(0);
  }

  ScenarioPlayer& Player() { return engine_.Player(); }

  void Load(const std::string& text) {
    Scenario s;
    s.AddFile("test.tsv", "Command\tArg1\tArg2\tText\tSavePoint\n" + text);
    Player().Load(std::move(s));
  }
  void LoadFiles(const std::vector<std::string>& names) {
    Scenario s;
    for (const auto& name : names) s.LoadFile(kData + name);
    Player().Load(std::move(s));
  }

  // One frame in the order the host runs it: callbacks, update, late update, end of frame.
  void Frame(const std::function<void()>& callbacks = {}, const std::function<void()>& endOfFrame = {},
             double dt = 0.1) {
    ++trace_.frame;
    if (callbacks) callbacks();
    Player().Update(dt);
    Player().LateUpdate();
    if (endOfFrame) endOfFrame();
  }

  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& line : log_->Lines()) {
      if (line.level == engine::LogLevel::Error) out.push_back(line.text);
    }
    return out;
  }

  // Plays the loaded story from its start once for each case: the marks its branches leave.
  struct BranchCase {
    int money;
    bool flag;
    std::vector<std::string> expected;
  };
  void PlayBranches(std::initializer_list<BranchCase> cases) {
    for (const auto& c : cases) {
      vars_.values["Money"] = c.money;
      vars_.values["Flag"] = c.flag;
      trace_ = Trace{};
      Player().StartAt("");
      Frame();
      EXPECT_EQ(trace_.entries, c.expected) << c.money << " " << c.flag;
      EXPECT_TRUE(Player().IsEnded());
    }
  }

  // What loading reported, in the words of the log and in the check's form.
  std::vector<std::string> LoadErrorLines() {
    std::vector<std::string> out;
    for (const auto& d : Player().LoadErrors()) out.push_back("[Scenario]" + d.LogText());
    return out;
  }
  std::vector<std::string> LoadDiagnostics() {
    std::vector<std::string> out;
    for (const auto& d : Player().LoadErrors()) out.push_back(engine::FormatDiagnostic(d));
    return out;
  }

  std::shared_ptr<engine::MemoryLogSink> log_ = std::make_shared<engine::MemoryLogSink>();
  engine::LogSinkHandle logHandle_ = engine::Log::AddSink(log_);
  FakeVariables vars_;
  Trace trace_;  // outlives the engine: a run still open records as the engine goes
  AdvEngine engine_{vars_};
  engine::Subscription hookHandle_;
};

using Strings = std::vector<std::string>;

struct HoldCase {
  const char* name;
  const char* command;   // Hold, HoldRaise or HoldJump
  int raiseInCallbacks;  // frame whose callbacks raise the trigger (0: none)
  int raiseAtEnd;        // frame whose end-of-frame raises it
  int jumpInCallbacks;   // frame whose callbacks raise and jump to *Other
  int jumpOnlyInCallbacks;  // frame whose callbacks jump without raising
  Strings expected;
};

TEST_F(PlayerTest, HoldingCommandFollowsTheFramePhases) {
  const HoldCase cases[] = {
      {"released by a callback: seen the same frame", "Hold", 2, 0, 0, 0,
       {"before@1", "hold@1", "after@2"}},
      {"released at the end of a frame: seen the next frame", "Hold", 0, 2, 0, 0,
       {"before@1", "hold@1", "after@3"}},
      {"released at the end of its own frame", "Hold", 0, 1, 0, 0, {"before@1", "hold@1", "after@2"}},
      {"raised inside DoCommand: releases nothing", "HoldRaise", 0, 0, 0, 0, {"before@1", "hold@1"}},
      {"raised before the command ran: lowered before the wait", "Hold", 1, 0, 0, 0,
       {"before@1", "hold@1"}},
      {"jump inside DoCommand: taken at once", "HoldJump", 0, 0, 0, 0,
       {"before@1", "hold@1", "other@1"}},
      {"jump from a callback: taken when the raise ends the wait", "Hold", 0, 0, 3, 0,
       {"before@1", "hold@1", "other@3"}},
      {"jump without a raise waits for the raise", "Hold", 0, 4, 0, 2,
       {"before@1", "hold@1", "other@5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    trace_ = Trace{};
    Load(fmt::format("Mark\tbefore\n{}\t*Other\t*Other\nMark\tafter\nEnd\n*Other\nMark\tother\nEnd\n",
                     c.command));
    ASSERT_TRUE(Player().LoadErrors().empty()) << LoadErrorLines()[0];
    ASSERT_TRUE(Player().StartAt(""));
    for (int f = 1; f <= 6; ++f) {
      Frame(
          [&] {
            if (f == c.raiseInCallbacks) engine_.RaiseCustomTrigger();
            if (f == c.jumpInCallbacks) {
              engine_.RaiseCustomTrigger();
              engine_.JumpScenario("Other");
            }
            if (f == c.jumpOnlyInCallbacks) engine_.JumpScenario("*Other");
          },
          [&] {
            if (f == c.raiseAtEnd) engine_.RaiseCustomTrigger();
          });
    }
    EXPECT_EQ(trace_.entries, c.expected);
    // Once released the scenario runs to its End; while held it stays on the holding row.
    if (c.expected.size() == 2) {
      EXPECT_TRUE(Player().IsPlaying());
      EXPECT_EQ(Player().CurrentPosition(), (Position{"", 1}));
    } else {
      EXPECT_TRUE(Player().IsEnded());
    }
  }
}

// A command's pending work ends when the player leaves its row, however it leaves, so a late
// answer cannot reach whatever row runs by then.
TEST_F(PlayerTest, LeavingARowEndsTheWorkOfItsRun) {
  struct Case {
    const char* name;
    std::function<void(AdvEngine&)> atFrame2;  // in frame 2's callbacks
    Strings expected;
  };
  const Case cases[] = {
      {"released: ends as the row is left", [](AdvEngine& e) { e.RaiseCustomTrigger(); },
       {"await@1", "run ended@2", "after@2"}},
      {"jump while waiting", [](AdvEngine& e) {
         e.RaiseCustomTrigger();
         e.JumpScenario("Other");
       },
       {"await@1", "run ended@2", "other@2"}},
      {"started elsewhere while waiting", [](AdvEngine& e) { e.Player().StartAt("Other"); },
       {"await@1", "run ended@2", "other@2"}},
      {"stopped while waiting", [](AdvEngine& e) { e.Player().Stop(); }, {"await@1", "run ended@2"}},
      {"still waiting: the run goes on", [](AdvEngine&) {}, {"await@1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load("Await\nMark\tafter\nEnd\n*Other\nMark\tother\nEnd\n");
    trace_ = Trace{};
    ASSERT_TRUE(Player().StartAt(""));
    Frame();
    Frame([&] { c.atFrame2(engine_); });
    Frame();
    EXPECT_EQ(trace_.entries, c.expected);
  }

  // The same row run again: the first run has ended before the second begins, which stays open.
  Load("*Loop\nAwait\nJump\t*Loop\n");
  trace_ = Trace{};
  ASSERT_TRUE(Player().StartAt("Loop"));
  Frame();
  Frame([&] { engine_.RaiseCustomTrigger(); });
  EXPECT_EQ(trace_.entries, (Strings{"await@1", "run ended@2", "await@2"}));
}

// A jump asked for from outside (a dialog's answer, say) while the story waits on a page, a timed
// wait or open choices is taken in that frame; only a command holding for the trigger keeps its
// rule that the jump waits for the raise.
TEST_F(PlayerTest, AJumpFromOutsideEndsAnyWaitButAHold) {
  struct Case {
    const char* name;
    const char* waitingRow;
    Strings expected;
  };
  const Case cases[] = {
      {"page", "\t\t\tA page to read\n", {"other@2"}},
      {"timed wait", "Wait\t5\n", {"other@2"}},
      {"open choices", "Choice\t*Other\t\tGo\nChoice\t\t\tStay\n", {"other@2"}},
      {"hold", "Hold\n", {"hold@1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(std::string(c.waitingRow) + "Mark\tafter\nEnd\n*Other\nMark\tother\nEnd\n");
    trace_ = Trace{};
    ASSERT_TRUE(Player().StartAt(""));
    Frame();
    Frame([&] { engine_.JumpScenario("Other"); });
    Frame();
    EXPECT_EQ(trace_.entries, c.expected);
    EXPECT_FALSE(Player().IsPageWaiting());
    EXPECT_FALSE(Player().IsChoosing());
  }
}

TEST_F(PlayerTest, TriggerIsLoweredEveryFrameEvenWhenNothingWaits) {
  Load("Mark\tonly\n");
  engine_.RaiseCustomTrigger();
  Player().LateUpdate();
  EXPECT_FALSE(engine_.IsCustomTriggerRaised());
}

TEST_F(PlayerTest, ConditionsChooseOneBranchAndNest) {
  const std::string scenario =
      "If\tMoney >= 100\n"
      "Mark\trich\n"
      "If\tFlag\n"
      "Mark\trich-flag\n"
      "Else\n"
      "Mark\trich-noflag\n"
      "EndIf\n"
      "ElseIf\tMoney > 0\n"
      "Mark\tsome\n"
      "ElseIf\tMoney > -10\n"
      "Mark\tnone\n"
      "Else\n"
      "Mark\tdebt\n"
      "EndIf\n"
      "Mark\tdone\n";
  Load(scenario);
  ASSERT_TRUE(Player().LoadErrors().empty());
  PlayBranches({
      {150, true, {"rich@1", "rich-flag@1", "done@1"}},
      {150, false, {"rich@1", "rich-noflag@1", "done@1"}},
      {50, true, {"some@1", "done@1"}},
      {0, false, {"none@1", "done@1"}},
      {-20, false, {"debt@1", "done@1"}},
  });
}

// Rows that repeat a condition or a write share one parse; each row still runs on its own and
// reports its own mistakes at its own line.
TEST_F(PlayerTest, RepeatedConditionsAndWritesShareOneParseButNotTheirRows) {
  Load("Param\tMoney += 60\n"
       "If\tMoney >= 100\nMark\tfirst\nEndIf\n"
       "Param\tMoney += 60\n"
       "If\tMoney >= 100\nMark\tsecond\nEndIf\n"
       "Param\tMoney + 1\n"
       "Param\tMoney + 1\n");
  const auto condition = [&](size_t row) {
    return &static_cast<const BranchCommand*>(Player().CommandAt(row))->Condition();
  };
  const auto assignment = [&](size_t row) {
    return static_cast<const ParamCommand*>(Player().CommandAt(row))->GetAssignment();
  };
  EXPECT_EQ(condition(1), condition(5));
  ASSERT_NE(assignment(0), nullptr);
  EXPECT_EQ(assignment(0), assignment(4));
  EXPECT_EQ(assignment(8), nullptr);
  EXPECT_EQ(LoadErrorLines(),
            (Strings{"[Scenario]test.tsv:10: bad assignment 'Money + 1' in Arg1: column 7: expected '=', '+=' or '-='",
                     "[Scenario]test.tsv:11: bad assignment 'Money + 1' in Arg1: column 7: expected '=', '+=' or '-='"}));
  Player().StartAt("");
  Frame();
  EXPECT_EQ(trace_.entries, (Strings{"second@1"}));
  EXPECT_EQ(vars_.values["Money"].AsInt(), 120);
}

TEST_F(PlayerTest, ConditionThatCannotBeEvaluatedIsReportedAndFalse) {
  Load("If\tMissing > 1\nMark\tyes\nElseIf\t1 / 0 == 1\nMark\tdiv\nElseIf\t3\nMark\tint\nElse\nMark\tno\nEndIf\n");
  Player().StartAt("");
  Frame();
  EXPECT_EQ(trace_.entries, (Strings{"no@1"}));
  EXPECT_EQ(Errors(), (Strings{
                          "[Scenario]test.tsv:2: condition 'Missing > 1': unknown parameter 'Missing'",
                          "[Scenario]test.tsv:4: condition '1 / 0 == 1': division by zero",
                          "[Scenario]test.tsv:6: condition '3' gives int 3, not a boolean",
                      }));
}

TEST_F(PlayerTest, ParamAssignsAndReportsFailures) {
  Load("Param\tMoney += 40\nParam\tMoney = Money * 2\nParam\tFlag = Money > 50\nParam\tMoney = \"x\"\n");
  Player().StartAt("");
  Frame();
  EXPECT_EQ(vars_.values["Money"], Value(80));
  EXPECT_EQ(vars_.values["Flag"], Value(true));
  EXPECT_EQ(Errors(), (Strings{"[Scenario]test.tsv:5: Param 'Money = \"x\"': cannot store string x in 'Money'"}));
}

const char* kChoices =
    "Mark\tstart\n"
    "Choice\t*A\t\tGo A\n"
    "Choice\t*B\tMoney > 100\tGo B, {player_name}\n"
    "Choice\t\t\tStay\n"
    "Mark\tafter\n"
    "End\n"
    "*A\n"
    "Mark\tA\n"
    "End\n"
    "*B\n"
    "Mark\tB\n"
    "End\n";

TEST_F(PlayerTest, ChoicesWaitForAPickAndJumpToItsLabel) {
  struct Case {
    int money;
    Strings shown;
    size_t pick;
    Strings expected;
  };
  const Case cases[] = {
      {0, {"Go A", "Stay"}, 0, {"start@1", "A@3"}},
      {200, {"Go A", "Go B, 小雪", "Stay"}, 1, {"start@1", "B@3"}},
      {200, {"Go A", "Go B, 小雪", "Stay"}, 2, {"start@1", "after@3"}},  // no label: go on
  };
  Load(kChoices);
  ASSERT_TRUE(Player().LoadErrors().empty());
  for (const auto& c : cases) {
    vars_.values["Money"] = c.money;
    trace_ = Trace{};
    Player().StartAt("");
    Frame();
    ASSERT_TRUE(Player().IsChoosing());
    Strings shown;
    for (const auto& option : Player().Choices()) shown.push_back(option.text);
    EXPECT_EQ(shown, c.shown);
    // A save while choosing resumes at the first Choice row, so every option comes back.
    EXPECT_EQ(Player().CurrentPosition(), (Position{"", 1}));
    Frame();  // nothing picked: still waiting
    EXPECT_TRUE(Player().IsChoosing());
    Frame([&] { EXPECT_TRUE(Player().Select(c.pick)); });
    EXPECT_EQ(trace_.entries, c.expected);
    EXPECT_FALSE(Player().IsChoosing());
    EXPECT_TRUE(Player().Choices().empty());
  }
}

TEST_F(PlayerTest, ClosingTheChoicesFromOutsideRemovesThemAndGoesOn) {
  Load(kChoices);
  Player().StartAt("");
  Frame();
  ASSERT_TRUE(Player().IsChoosing());
  EXPECT_FALSE(Player().Select(5));
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Warning, "no choice 5 to pick (2 shown)"));
  Frame([&] { engine_.CloseSelections(); });
  EXPECT_TRUE(Player().Choices().empty());
  EXPECT_FALSE(Player().IsChoosing());
  EXPECT_EQ(trace_.entries, (Strings{"start@1", "after@2"}));
  EXPECT_FALSE(Player().Select(0));
}

TEST_F(PlayerTest, ChoiceWithoutOfferedOptionsDoesNotWait) {
  Load("Choice\t*B\tMoney > 100\tRich only\nMark\tafter\n*B\nMark\tB\n");
  Player().StartAt("");
  Frame();
  EXPECT_EQ(trace_.entries, (Strings{"after@1", "B@1"}));
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Warning,
                             "[Scenario]test.tsv:2: no option of this choice is offered; the scenario goes on"));
}

TEST_F(PlayerTest, TextPageTypesUtf8CharactersOverFrames) {
  engine_.DataManager().SetCharacterName("おとめ", "{player_name}");
  std::vector<TextPage> finished;
  auto subscription = Player().AddPageFinishedHandler([&](const TextPage& p) { finished.push_back(p); });
  Player().SetTypingSpeed(10);  // one character per 0.1-second frame
  Load("\tおとめ\t\t你好，世界\t\n\t\t\tnext\tfalse\nMark\tend\n");
  Player().StartAt("");

  struct Step {
    int revealed;
    const char* visible;
    bool typing;
  };
  const Step steps[] = {{0, "", true},         {1, "你", true},         {2, "你好", true},
                        {3, "你好，", true},   {4, "你好，世", true},   {5, "你好，世界", false},
                        {5, "你好，世界", false}};
  for (const auto& s : steps) {
    Frame();
    const TextPage* page = Player().CurrentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->characterCount, 5);
    EXPECT_EQ(page->revealedCount, s.revealed) << trace_.frame;
    EXPECT_EQ(page->RevealedText(), s.visible) << trace_.frame;
    EXPECT_EQ(Player().IsTyping(), s.typing) << trace_.frame;
  }
  EXPECT_EQ(Player().CurrentPage()->speaker, "おとめ");
  EXPECT_EQ(Player().CurrentPage()->speakerName, "小雪");
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].text, "你好，世界");
  EXPECT_TRUE(finished[0].savePoint);

  // The page waits for the player; Advance in the callbacks moves on in the same frame.
  Frame([&] { Player().Advance(); });
  EXPECT_EQ(Player().CurrentPage()->text, "next");
  EXPECT_EQ(Player().CurrentPage()->revealedCount, 0);
  // Advance while typing completes the page without moving on.
  Frame([&] { Player().Advance(); });
  EXPECT_TRUE(Player().CurrentPage()->IsComplete());
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_FALSE(finished[1].savePoint);  // SavePoint false
  EXPECT_TRUE(trace_.entries.empty());
  Frame([&] { Player().Advance(); });
  EXPECT_EQ(trace_.entries, (Strings{"end@10"}));

  ASSERT_EQ(Player().Backlog().size(), 2u);
  EXPECT_EQ(Player().Backlog()[0].speakerName, "小雪");
  EXPECT_EQ(Player().Backlog()[0].text, "你好，世界");
  EXPECT_EQ(Player().Backlog()[1].text, "next");
}

TEST_F(PlayerTest, SkipAndAutomaticAdvance) {
  Load("\t\t\tone\n\t\t\ttwo\n\t\t\tthree\nWait\t1\nMark\tend\n");
  Player().SetTypingSpeed(10);
  Player().StartAt("");
  Frame();
  EXPECT_EQ(Player().CurrentPage()->text, "one");
  Player().SetAutoAdvance(AutoAdvance::On);
  Player().SetAutoAdvanceDelay(0.3);
  Frame();  // o
  Frame();  // on
  Frame();  // one: complete
  EXPECT_TRUE(Player().CurrentPage()->IsComplete());
  Frame();
  Frame();
  EXPECT_EQ(Player().CurrentPage()->text, "one");
  Frame();  // 0.3 s after completing
  EXPECT_EQ(Player().CurrentPage()->text, "two");
  Player().SetAutoAdvance(AutoAdvance::Off);

  // Skip: a typing page completes and advances at once, a new page completes when shown and
  // advances in the next frame, a wait ends at once.
  Player().SetSkip(SkipMode::On);
  Frame();
  EXPECT_EQ(Player().CurrentPage()->text, "three");
  EXPECT_TRUE(Player().CurrentPage()->IsComplete());
  Frame();
  EXPECT_EQ(trace_.entries, (Strings{"end@9"}));
}

TEST_F(PlayerTest, WaitCountsGameTime) {
  Load("Wait\t1\nMark\tafter\n");
  Player().StartAt("");
  for (int f = 1; f <= 10; ++f) Frame();
  EXPECT_TRUE(trace_.entries.empty());
  Frame();
  EXPECT_EQ(trace_.entries, (Strings{"after@11"}));
}

TEST_F(PlayerTest, TextRowsFillParameters) {
  Load("\t\t\t{player_name}有{Money}元，{{不是参数}}，{Nobody}\n");
  vars_.values["Money"] = 30;
  Player().StartAt("");
  Frame();
  EXPECT_EQ(Player().CurrentPage()->text, "小雪有30元，{不是参数}，{Nobody}");
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Warning,
                             "[Scenario]test.tsv:2: unknown parameter 'Nobody' in text; shown as written"));
}

TEST_F(PlayerTest, PlaysAStoryAcrossFiles) {
  LoadFiles({"chapter1.tsv", "chapter2.tsv"});
  ASSERT_TRUE(Player().LoadErrors().empty());
  ASSERT_TRUE(Player().StartAt("*Start"));
  Frame();
  EXPECT_EQ(Player().CurrentPage()->text, "早上好，小雪。");
  Frame([&] { Player().Advance(); });
  EXPECT_EQ(Player().CurrentPage()->text, "两行\n文字");
  EXPECT_FALSE(Player().CurrentPage()->savePoint);
  EXPECT_EQ(vars_.values["Money"], Value(100));
  Frame([&] { Player().Advance(); });
  EXPECT_EQ(Player().CurrentPage()->text, "有钱了");
  EXPECT_EQ(Player().CurrentPosition(), (Position{"Chapter2", 1}));
  Frame([&] { Player().Advance(); });
  EXPECT_TRUE(Player().IsEnded());
}

TEST_F(PlayerTest, BadRowsAreReportedAndTheGoodRowsStillPlay) {
  LoadFiles({"bad_rows.tsv"});
  const Strings expected = {
      "[Scenario]bad_rows.tsv:13: duplicate label '*Start' (first at bad_rows.tsv:12); this one is ignored",
      "[Scenario]bad_rows.tsv:4: unknown command 'Frobnicate'; row skipped",
      "[Scenario]bad_rows.tsv:6: bad label 'Start' in Arg1 (write labels as *Name)",
      "[Scenario]bad_rows.tsv:7: bad decimal 'soon' in Arg1",
      "[Scenario]bad_rows.tsv:8: bad assignment 'Money + 3' in Arg1: column 7: expected '=', '+=' or '-='",
      "[Scenario]bad_rows.tsv:9: bad condition 'Money >' in Arg1: column 8: expected a value",
      "[Scenario]bad_rows.tsv:17: If without EndIf; its branches end with the file",
      "[Scenario]bad_rows.tsv:5: unknown label '*Nowhere'",
      "[Scenario]bad_rows.tsv:14: unknown label '*Missing'",
  };
  EXPECT_EQ(LoadErrorLines(), expected);
  EXPECT_EQ(Errors(), expected);
  // The check's form points at the cell, and into the expression inside it.
  EXPECT_EQ(LoadDiagnostics(),
            (Strings{
                "bad_rows.tsv:13:1: error: duplicate label '*Start' (first at bad_rows.tsv:12); this one is ignored",
                "bad_rows.tsv:4:1: error: unknown command 'Frobnicate'; row skipped",
                "bad_rows.tsv:6:6: error: bad label 'Start' in Arg1 (write labels as *Name)",
                "bad_rows.tsv:7:6: error: bad decimal 'soon' in Arg1",
                "bad_rows.tsv:8:13: error: bad assignment 'Money + 3' in Arg1: column 7: expected '=', '+=' or '-='",
                "bad_rows.tsv:9:11: error: bad condition 'Money >' in Arg1: column 8: expected a value",
                "bad_rows.tsv:17: error: If without EndIf; its branches end with the file",
                "bad_rows.tsv:5: error: unknown label '*Nowhere'",
                "bad_rows.tsv:14: error: unknown label '*Missing'",
            }));

  log_->Clear();
  Player().StartAt("");
  Frame();
  EXPECT_EQ(Player().CurrentPage()->text, "First page");
  Frame([&] { Player().Advance(); });
  EXPECT_EQ(Player().CurrentPage()->text, "Second page");
  // The rows between ran and did nothing harmful; only the jump is reported again when it runs.
  EXPECT_EQ(Errors(), (Strings{"[Scenario]bad_rows.tsv:5: jump to unknown label '*Nowhere' ignored; the story goes on past this row"}));
  Frame([&] { Player().Advance(); });
  ASSERT_TRUE(Player().IsChoosing());
  EXPECT_EQ(Player().Choices().size(), 2u);
  Frame([&] { Player().Select(0); });  // its label is missing: the scenario goes on
  EXPECT_EQ(Player().CurrentPage()->text, "Third page");
  Frame([&] { Player().Advance(); });
  EXPECT_EQ(Player().CurrentPage()->text, "Inside the open If");
  Frame([&] { Player().Advance(); });
  EXPECT_TRUE(Player().IsEnded());
}

TEST_F(PlayerTest, UnknownCommandsNameTheCommandTheyResemble) {
  struct Case {
    const char* command;
    const char* hint;  // after "row skipped"
  };
  const Case cases[] = {
      {"mark", " (did you mean Mark? game commands are written in their exact letter case)"},
      {"Makr", " (did you mean Mark?)"},        // two letters swapped
      {"HoldRase", " (did you mean HoldRaise?)"},  // one left out
      {"Jmup", " (did you mean Jump?)"},        // the engine's own, any letter case
      {"ELSEIFF", " (did you mean ElseIf?)"},
      {"Frobnicate", ""},
      {"Xy", ""},
  };
  for (const auto& c : cases) {
    Load(std::string(c.command) + "\n");
    EXPECT_EQ(LoadErrorLines(), (Strings{fmt::format("[Scenario]test.tsv:2: unknown command '{}'; row skipped{}",
                                                     c.command, c.hint)}));
  }
}

TEST_F(PlayerTest, EngineCommandsAreKnownInAnyLetterCaseAndNearNamesAreNot) {
  const auto unknown = [this] {
    for (const std::string& line : LoadErrorLines())
      if (line.find("unknown command") != std::string::npos) return true;
    return false;
  };
  for (const std::string& name : EngineCommandNames()) {
    std::string lower = name, upper = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& written : {name, lower, upper}) {
      Load(written + "\n");
      EXPECT_FALSE(unknown()) << written;
    }
  }
  // Each shares its length and first letter (in the low five bits) with an engine command.
  for (const char* near : {"Tixt", "4ext", "Jumq", "Enf", "Paran", "EndIg", "Chiice", "Selectiom", "SendMessagf"}) {
    Load(std::string(near) + "\n");
    EXPECT_TRUE(unknown()) << near;
  }
}

TEST_F(PlayerTest, NamesThatNoParameterHasAreWarnedOfWhenTheStoryLoads) {
  struct Case {
    const char* rows;
    Strings diagnostics;
  };
  const Case cases[] = {
      {"If\tMony > 1\nEndIf\n", {"test.tsv:2:4: warning: unknown parameter 'Mony' in Arg1"}},
      {"Choice\t*A\tFlg and Money > 0\tGo\n*A\n", {"test.tsv:2:11: warning: unknown parameter 'Flg' in Arg2"}},
      {"Param\tMony += 1\n", {"test.tsv:2:7: warning: unknown parameter 'Mony' in Arg1; nothing is written"}},
      {"Param\tMoney = Mony + Flg2\n",
       {"test.tsv:2:15: warning: unknown parameter 'Mony' in Arg1",
        "test.tsv:2:22: warning: unknown parameter 'Flg2' in Arg1"}},
      {"If\tMoney > 1 and not Flag\nElseIf\tplayer_name == \"x\"\nEndIf\nParam\tMoney += 2\n", {}},
      // Rows of the same text share its parse: each wrong one is still told, at its own line.
      {"Param\tMoney += 2\nIf\tMony > 1\nEndIf\nParam\tMoney += 2\nIf\tMony > 1\nEndIf\n",
       {"test.tsv:3:4: warning: unknown parameter 'Mony' in Arg1",
        "test.tsv:6:4: warning: unknown parameter 'Mony' in Arg1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    Load(c.rows);
    EXPECT_EQ(LoadDiagnostics(), c.diagnostics);
  }
}

TEST_F(PlayerTest, AnUnclosedBraceInATextIsAWarningAtItsColumn) {
  struct Case {
    const char* text;
    const char* diagnostic;  // empty: none
  };
  const Case cases[] = {
      {"Hi {player_name, welcome", "test.tsv:2:7: warning: unclosed '{' at character 4 of Text; shown as written"},
      {"小雪 {Money", "test.tsv:2:7: warning: unclosed '{' at character 4 of Text; shown as written"},
      {"{{ is a brace, {Money} a value", ""},
      {"{Money} and {", "test.tsv:2:16: warning: unclosed '{' at character 13 of Text; shown as written"},
      {"no brace at all }", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Load(std::string("\t\t\t") + c.text + "\n");
    const Strings expected = std::string(c.diagnostic).empty() ? Strings{} : Strings{c.diagnostic};
    EXPECT_EQ(LoadDiagnostics(), expected);
  }
}

// Text rows are checked when the story loads and get their command only when they run: what the
// check found is not told again while they play, and each plays as written.
TEST_F(PlayerTest, TextRowsAreCheckedAtLoadAndPlayWithoutBeingToldAgain) {
  Load("\tHero\t\tHi {Money\tyes\nText\t\t\tsecond\tfalse\n\t\t\t\t\nEnd\n");
  EXPECT_EQ(LoadDiagnostics(),
            (Strings{"test.tsv:2:18: error: bad boolean 'yes' in SavePoint",
                     "test.tsv:2:11: warning: unclosed '{' at character 4 of Text; shown as written"}));
  log_->Clear();
  ASSERT_TRUE(Player().StartAt(""));
  Frame();
  ASSERT_NE(Player().CurrentPage(), nullptr);
  EXPECT_EQ(Player().CurrentPage()->speaker, "Hero");
  EXPECT_EQ(Player().CurrentPage()->text, "Hi {Money");
  EXPECT_TRUE(Player().CurrentPage()->savePoint);  // the default for a SavePoint that is no boolean
  Frame([&] { Player().Advance(); });
  EXPECT_EQ(Player().CurrentPage()->text, "second");
  EXPECT_FALSE(Player().CurrentPage()->savePoint);
  Frame([&] { Player().Advance(); });  // the row without text shows no page and does not wait
  EXPECT_TRUE(Player().IsEnded());
  EXPECT_TRUE(log_->Lines().empty());
}

// The player keeps a word per row to find its command among thousands of the same kind, the
// game's own among them; each row must find its own.
TEST_F(PlayerTest, EveryRowOfALongStoryFindsItsOwnCommand) {
  std::string rows;
  constexpr int kRows = 1300;  // more than one block of each kind
  for (int i = 0; i < kRows; ++i) rows += i % 3 == 2 ? fmt::format("Mark\t{}\n", i) : fmt::format("Param\tMoney += {}\n", i);
  Load(rows + "End\n");
  ASSERT_TRUE(Player().LoadErrors().empty());
  int sum = 0;
  for (int i = 0; i < kRows; ++i) {
    const CommandBase* command = Player().CommandAt(static_cast<size_t>(i));
    ASSERT_NE(command, nullptr) << i;
    EXPECT_EQ(command->Row().Line(), i + 2);
    EXPECT_EQ(command->Kind(), i % 3 == 2 ? CommandKind::Other : CommandKind::Param) << i;
    if (i % 3 != 2) sum += i;
  }
  EXPECT_EQ(Player().CommandAt(kRows)->Kind(), CommandKind::End);
  ASSERT_TRUE(Player().StartAt(""));
  Frame();
  EXPECT_TRUE(Player().IsEnded());
  EXPECT_EQ(vars_.values["Money"], Value(sum));
}

TEST_F(PlayerTest, ReportsBrokenChainsAndLabelsOfCustomCommands) {
  Load("Else\nIf\ttrue\nElse\nElseIf\ttrue\nElse\nEndIf\nEndIf\nHold\t\t*Gone\nJump\n");
  EXPECT_EQ(LoadErrorLines(),
            (Strings{"[Scenario]test.tsv:10: Jump needs a label such as *Start in Arg1",
                     "[Scenario]test.tsv:2: Else without If; ignored",
                     "[Scenario]test.tsv:5: ElseIf after Else; ignored",
                     "[Scenario]test.tsv:6: Else after Else; ignored",
                     "[Scenario]test.tsv:8: EndIf without If; ignored",
                     "[Scenario]test.tsv:9: unknown label '*Gone'"}));
}

TEST_F(PlayerTest, IfsLeftOpenInsideEachOtherAllEndWithTheFile) {
  Load("If\tMoney > 0\nMark\touter\nIf\tFlag\nMark\tinner\nElse\nMark\tnot-flag\n");
  EXPECT_EQ(LoadErrorLines(), (Strings{"[Scenario]test.tsv:2: If without EndIf; its branches end with the file",
                                       "[Scenario]test.tsv:4: If without EndIf; its branches end with the file"}));
  PlayBranches({
      {1, true, {"outer@1", "inner@1"}},  // the inner If's branch ends with the file, not at its Else
      {1, false, {"outer@1", "not-flag@1"}},
      {0, true, {}},
  });
}

TEST_F(PlayerTest, HookIsOfferedEveryNameBeforeTheEngineCommands) {
  Strings offered;
  auto spy = engine_.CommandHook().Add(
      [&](const std::string& id, const ScenarioRow& row, SettingDataManager&, std::unique_ptr<CommandBase>& command) {
        offered.push_back(id);
        if (id == "End") command = std::make_unique<MarkCommand>(row, trace_);  // replaces the engine's End
      });
  Load("end\nEnd\t\nMark\tx\n");
  EXPECT_EQ(offered, (Strings{"end", "End", "Mark"}));
  EXPECT_EQ(engine_.CommandHook().Count(), 2u);
  Player().StartAt("");
  Frame();
  // "end" (another letter case) is the engine's End; "End" was taken by the custom handler.
  EXPECT_EQ(trace_.entries, (Strings{}));
  EXPECT_TRUE(Player().IsEnded());
  EXPECT_NE(dynamic_cast<const MarkCommand*>(Player().CommandAt(1)), nullptr);
  EXPECT_NE(dynamic_cast<const EndCommand*>(Player().CommandAt(0)), nullptr);

  spy.Dispose();
  hookHandle_.Dispose();
  EXPECT_EQ(engine_.CommandHook().Count(), 0u);
  Load("Mark\tx\n");
  EXPECT_EQ(LoadErrorLines(), (Strings{"[Scenario]test.tsv:2: unknown command 'Mark'; row skipped"}));
}

// A handler that comes or goes while a name is offered changes the offers of the rows after it.
TEST_F(PlayerTest, HandlersAddedOrRemovedDuringAnOfferCountFromTheNextRow) {
  Strings offered;
  engine::Subscription second, third;
  auto first = engine_.CommandHook().Add(
      [&](const std::string& id, const ScenarioRow&, SettingDataManager&, std::unique_ptr<CommandBase>&) {
        offered.push_back("first " + id);
        if (!third.IsActive()) {
          second.Dispose();
          third = engine_.CommandHook().Add(
              [&](const std::string& name, const ScenarioRow&, SettingDataManager&, std::unique_ptr<CommandBase>&) {
                offered.push_back("third " + name);
              });
        }
      });
  second = engine_.CommandHook().Add(
      [&](const std::string& id, const ScenarioRow&, SettingDataManager&, std::unique_ptr<CommandBase>&) {
        offered.push_back("second " + id);
      });
  Load("End\nEnd\n");
  EXPECT_EQ(offered, (Strings{"first End", "second End", "first End", "third End"}));
}

// A row's run keeps its work until the run ends; work handed to it afterwards, or to a row that
// does not run, ends at once, and the next run starts empty.
TEST_F(PlayerTest, WorkHandedToARunThatEndedEndsAtOnce) {
  Scenario s;
  s.AddFile("t.tsv", "Command\tArg1\nMark\tx\nMark\ty\n");
  MarkCommand command(s.Rows()[0], trace_);
  MarkCommand other(s.Rows()[1], trace_);
  RowRun& run = s.Run();
  int ended = 0;
  const auto work = [&] { return engine::Subscription([&] { ++ended; }); };
  command.RunScope().Add(work());  // before any run: nothing holds it
  EXPECT_EQ(ended, 1);
  run.Begin(s.Rows()[0]);
  command.RunScope().Add(work());
  EXPECT_EQ(ended, 1);
  other.RunScope().Add(work());  // its row does not run
  EXPECT_EQ(ended, 2);
  run.End();
  EXPECT_EQ(ended, 3);
  command.RunScope().Add(work());
  EXPECT_EQ(ended, 4);
  run.Begin(s.Rows()[0]);  // a run that held nothing ends as well
  run.End();
  command.RunScope().Add(work());
  EXPECT_EQ(ended, 5);
  run.Begin(s.Rows()[0]);
  command.RunScope().Add(work());
  EXPECT_EQ(ended, 5);
  EXPECT_TRUE(command.RunScope().IsOpen());
  run.Begin(s.Rows()[1]);  // the next row's run ends this one
  EXPECT_EQ(ended, 6);
  EXPECT_FALSE(command.RunScope().IsOpen());
  EXPECT_TRUE(other.RunScope().IsOpen());
}

TEST_F(PlayerTest, ResumesAtAPositionAfterTheScenarioWasEdited) {
  LoadFiles({"resume_before.tsv"});
  Player().StartAt("Chapter1");
  Frame();
  Frame([&] { Player().Advance(); });
  Frame([&] { Player().Advance(); });
  ASSERT_EQ(Player().CurrentPage()->text, "c");
  const Position saved = Player().CurrentPosition();
  EXPECT_EQ(saved, (Position{"Chapter1", 2}));

  struct Case {
    const char* file;
    bool resumes;
    const char* page;
    const char* log;
  };
  const Case cases[] = {
      {"resume_after.tsv", true, "c", ""},  // rows added before the label, comments inside it
      {"resume_shortened.tsv", true, "a (only row left)",
       "[Scenario]resume position '*Chapter1' + 2 no longer exists in the scenario; starting at the label"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    log_->Clear();
    LoadFiles({c.file});
    EXPECT_EQ(Player().ResumeAt(saved), c.resumes);
    Frame();
    EXPECT_EQ(Player().CurrentPage()->text, c.page);
    if (*c.log) {
      EXPECT_TRUE(log_->Contains(engine::LogLevel::Warning, c.log));
    }
    EXPECT_TRUE(Errors().empty());
  }
  // A label that is gone cannot be resumed; the player stays as it was.
  LoadFiles({"resume_after.tsv"});
  EXPECT_FALSE(Player().ResumeAt(Position{"Chapter9", 0}));
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, "cannot resume at '*Chapter9' + 0: the label is gone"));
  EXPECT_FALSE(Player().IsPlaying());
}

// A position taken at the page "c" of edited/base.tsv, resumed in edited copies of the scene.
TEST_F(PlayerTest, ResumeFindsTheSavedRowByItsFingerprintAfterRowsAroundItChanged) {
  LoadFiles({"edited/base.tsv"});
  Player().StartAt("Chapter1");
  Frame();
  Frame([&] { Player().Advance(); });
  Frame([&] { Player().Advance(); });
  ASSERT_EQ(Player().CurrentPage()->text, "c");
  const Position saved = Player().CurrentPosition();
  ASSERT_EQ(saved, (Position{"Chapter1", 3}));
  ASSERT_TRUE(saved.fingerprint);
  Position old = saved;  // as written before saves kept fingerprints
  old.fingerprint.reset();

  const std::string notFound = "[Scenario]the scene at '*Chapter1' changed since the save: its row (+ 3) is not found";
  struct Case {
    const char* file;
    bool withFingerprint;
    const char* page;
    const char* log;  // a line that must be logged (empty: no line at all)
  };
  const Case cases[] = {
      {"base.tsv", true, "c", ""},
      {"inserted_before.tsv", true, "c", "its row is now + 5 (was + 3)"},
      {"inserted_next_to.tsv", true, "c", "its row is now + 4 (was + 3)"},
      {"removed_before.tsv", true, "c", "its row is now + 2 (was + 3)"},
      {"edited_before.tsv", true, "c", ""},
      {"edited_at.tsv", true, "c, reworded", notFound.c_str()},
      {"removed_at.tsv", true, "d", notFound.c_str()},
      {"inserted_after.tsv", true, "c", ""},
      {"removed_after.tsv", true, "c", ""},
      {"edited_after.tsv", true, "c", ""},
      {"repeated.tsv", true, "c", "its row is now + 4 (was + 3)"},  // the match nearest to the offset
      {"moved_away.tsv", true, "b", notFound.c_str()},               // only the label's own rows count
      {"base.tsv", false, "c", ""},
      {"inserted_before.tsv", false, "b", ""},  // an old save resumes by its offset, as it always did
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.withFingerprint ? "" : " (old save)"));
    log_->Clear();
    LoadFiles({std::string("edited/") + c.file});
    ASSERT_TRUE(Player().LoadErrors().empty()) << LoadErrorLines()[0];
    EXPECT_TRUE(Player().ResumeAt(c.withFingerprint ? saved : old));
    Frame();
    ASSERT_NE(Player().CurrentPage(), nullptr);
    EXPECT_EQ(Player().CurrentPage()->text, c.page);
    if (*c.log) {
      EXPECT_TRUE(log_->Contains(c.log));
    } else {
      EXPECT_TRUE(log_->Lines().empty()) << log_->Lines().front().text;
    }
  }
}

TEST_F(PlayerTest, EndlessLoopIsStoppedAndLogged) {
  Load("*Loop\nMark\tspin\nJump\t*Loop\n");
  Player().StartAt("Loop");
  Frame();
  EXPECT_EQ(Player().State(), PlayState::Stopped);
  EXPECT_EQ(trace_.entries.size(), static_cast<size_t>(ScenarioPlayer::kMaxStepsPerFrame / 2));
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Error,
                             "more than 10000 commands in one frame, the scenario loops without waiting; stopped"));
}

TEST_F(PlayerTest, JumpAndStartWithUnknownLabelsChangeNothing) {
  Load("Hold\nMark\tafter\n*Known\nMark\tknown\n");
  EXPECT_FALSE(Player().StartAt("Nope"));
  EXPECT_EQ(Player().State(), PlayState::Idle);
  Player().StartAt("");
  Frame();
  Frame([&] {
    engine_.RaiseCustomTrigger();
    engine_.JumpScenario("*Nope");
  });
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Error,
                             "[Scenario]test.tsv:2: jump to unknown label '*Nope' ignored; the story goes on past this row"));
  EXPECT_EQ(trace_.entries, (Strings{"hold@1", "after@2", "known@2"}));
  EXPECT_TRUE(Player().IsEnded());
  engine_.JumpScenario("Nope");
  EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, "jump to unknown label '*Nope' ignored; nothing starts"));
  EXPECT_TRUE(Player().IsEnded());
  // With nothing playing, a jump starts there.
  engine_.JumpScenario("Known");
  EXPECT_TRUE(Player().IsPlaying());
  Frame();
  EXPECT_EQ(trace_.entries.back(), "known@3");
}

}  // namespace
}  // namespace story
