/*
 * Checks how the command manager turns a row's command name into a command object, how it joins an
 * engine's command hook, and how its scene fields are set. Rows come from small tab-separated
 * texts and reach the manager either straight through CreateCustomCommand or through the hook of a
 * booted engine. A command comes back in a unique_ptr slot; a slot left as it was means that the
 * name was not taken. A built command refers to its row by address, so the scenario must outlive
 * the commands made from it.
 */
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "scenario/CustomCommandAvatarUpdate.h"
#include "scenario/CustomCommandManager.h"
#include "scenario/CustomCommandOtomeText.h"
#include "scenario/CustomCommandSelectionReset.h"
#include "scenario/CustomCommandShowAnimation.h"
#include "scenario/CustomCommandShowAnimationBg.h"
#include "scenario/CustomCommandShowAnimationBgOff.h"
#include "scenario/CustomCommandShowHeader.h"
#include "scenario/CustomCommandShowLoading.h"
#include "scenario/CustomCommandShowResultLoading.h"
#include "scenario/CustomCommandShowSelection.h"
#include "scenario/CustomCommandTimeStamp.h"
#include "scenario/CustomCommandTodayTimeStamped.h"
#include "story/AdvEngine.h"
#include "story/ParameterStore.h"
#include "story/Scenario.h"
#include "support/TestWorld.h"

namespace {

using Made = std::unique_ptr<story::CommandBase>;

// One row per command name, with the argument columns the commands read.
story::Scenario RowsOf(const std::vector<std::string>& names) {
  // The two label rows are jump targets and do not count in Rows(), so Rows()[i] belongs to
  // names[i].
  std::string text = "Command\tArg1\tArg2\tArg3\n*Yes\n*No\n";
  // All names get the same arguments, so a command that reads no labels shows it by reporting none
  // although two are there.
  for (const auto& name : names) text += name + "\tTipA\t*Yes\t*No\n";
  story::Scenario scenario;
  scenario.AddFile("rows.tsv", text);
  return scenario;
}

class CustomCommandManagerTest : public ::testing::Test {
 protected:
  // The world must be declared before the manager, whose initialiser spawns it into that world's
  // engine. The raw pointer owns nothing.
  testing_support::TestWorld world;
  ADV::CustomCommandManager* manager = testing_support::Spawn<ADV::CustomCommandManager>(world.Engine(), "Manager");
  story::SettingDataManager dataManager;

  // Offers an empty slot, so a null result means that the manager did not know the name.
  Made Create(const story::ScenarioRow& row) {
    Made command;
    manager->CreateCustomCommand(std::string(row.CommandName()), row, dataManager, command);
    return command;
  }
};

TEST_F(CustomCommandManagerTest, BuildsEveryGameCommandWithItsHoldingAndLabels) {
  struct Case {
    const char* name;
    // A reference is enough, as the objects typeid yields last until the program ends.
    const std::type_info& type;
    // True where the command adds the "WaitCustom" step that holds the story after its row.
    bool holds;
    // Expected in column order and without the star: "*Yes" in Arg2 is reported as "Yes".
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"SelectionReset", typeid(ADV::CustomCommandSelectionReset), false, {}},
      {"ShowHeader", typeid(ADV::CustomCommandShowHeader), false, {}},
      {"ShowLoading", typeid(ADV::CustomCommandShowLoading), true, {}},
      {"ShowSelection", typeid(ADV::CustomCommandShowSelection), false, {}},
      {"ShowResultLoading", typeid(ADV::CustomCommandShowResultLoading), true, {}},
      {"ShowAnimation", typeid(ADV::CustomCommandShowAnimation), true, {}},
      {"ShowAnimationBg", typeid(ADV::CustomCommandShowAnimationBg), false, {}},
      {"ShowAnimationBgOff", typeid(ADV::CustomCommandShowAnimationBgOff), false, {}},
      {"TimeStamp", typeid(ADV::CustomCommandTimeStamp), false, {}},
      {"TodayTimeStamped", typeid(ADV::CustomCommandTodayTimeStamped), false, {"Yes", "No"}},
      {"AvatarUpdate", typeid(ADV::CustomCommandAvatarUpdate), false, {}},
      {"OtomeText", typeid(ADV::CustomCommandOtomeText), false, {}},
  };
  std::vector<std::string> names;
  for (const Case& c : cases) names.push_back(c.name);
  const story::Scenario scenario = RowsOf(names);
  ASSERT_EQ(scenario.Rows().size(), std::size(cases));

  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Made command = Create(scenario.Rows()[i]);
    ASSERT_TRUE(command) << c.name;
    // Through a reference to a polymorphic class typeid gives the dynamic type, so the exact class
    // is compared and a class derived from it would fail.
    const story::CommandBase& built = *command;
    EXPECT_EQ(typeid(built), c.type) << c.name;
    EXPECT_EQ(&command->Row(), &scenario.Rows()[i]) << c.name;
    const auto steps = command->GetExtraStepIds(nullptr);
    EXPECT_EQ(steps, c.holds ? std::vector<std::string>{"WaitCustom"} : std::vector<std::string>{}) << c.name;
    EXPECT_EQ(command->GetJumpLabels(), c.labels) << c.name;
  }
}

TEST_F(CustomCommandManagerTest, OtherNamesLeaveTheSlotAsItWas) {
  // Near misses in case or by one letter, and names of other commands: "ShowHeader" is taken,
  // "Showheader" and "ShowHeaders" are not, so the match is exact.
  const story::Scenario scenario = RowsOf({"showheader", "SHOWHEADER", "ShowHeaders", "Showheader", "timestamp",
                                           "ShowAnimationbg", "Text", "Wait", "Jump", "avatarupdate", "Otometext"});
  for (const story::ScenarioRow& row : scenario.Rows()) {
    EXPECT_FALSE(Create(row)) << row.CommandName();

    // A command an earlier handler stored stays.
    Made earlier = std::make_unique<story::WaitCustomStep>(row);
    const story::CommandBase* before = earlier.get();
    // This time the slot is already filled, and an unknown name must not clear it either.
    manager->CreateCustomCommand(std::string(row.CommandName()), row, dataManager, earlier);
    EXPECT_EQ(earlier.get(), before) << row.CommandName();
  }
}

TEST_F(CustomCommandManagerTest, BootAddsToTheHookNextToEarlierHandlersAndEndsWithTheManager) {
  story::ParameterStore store;
  story::AdvEngine adv(store);
  int earlierCalls = 0;
  // This handler counts its calls and leaves the slot empty, so a command found there later must
  // come from the manager's handler.
  auto earlier = adv.CommandHook().Add([&](const std::string&, const story::ScenarioRow&, story::SettingDataManager&,
                                           Made&) { ++earlierCalls; });
  manager->OnEngineBoot(adv);
  manager->OnEngineBoot(adv);  // the same engine again: still one handler of ours
  EXPECT_EQ(adv.CommandHook().Count(), 2u);

  const story::Scenario scenario = RowsOf({"ShowHeader"});
  const story::ScenarioRow& row = scenario.Rows()[0];
  Made command;
  adv.CommandHook().Offer(std::string(row.CommandName()), row, adv.DataManager(), command);
  EXPECT_EQ(earlierCalls, 1);
  ASSERT_TRUE(command);
  EXPECT_NE(dynamic_cast<ADV::CustomCommandShowHeader*>(command.get()), nullptr);

  // Destroying the manager's object must also take its handler off the hook. A frame runs before
  // the checks, so nothing is asked of the hook within the frame of the Destroy.
  manager->Owner().Destroy();
  world.RunFrames(1);
  Made after;
  adv.CommandHook().Offer(std::string(row.CommandName()), row, adv.DataManager(), after);
  EXPECT_FALSE(after);
  // The one left is the counting handler, whose registration is still in scope.
  EXPECT_EQ(adv.CommandHook().Count(), 1u);
}

TEST_F(CustomCommandManagerTest, TheHeroineSpeaksUnderTheNameThePlayerGaveHer) {
  story::ParameterStore store;
  // The default name is replaced after loading and before the start, so the page must take the
  // name from the store when it plays, not when the row is loaded.
  ASSERT_TRUE(store.DefineParameter("player_name", story::ParameterScope::Save, story::Value("プレイヤー")));
  story::AdvEngine adv(store);
  manager->OnEngineBoot(adv);
  story::Scenario scenario;
  // Rows with an empty command are text pages with the speaker in Arg1. The first speaker's key is
  // swapped for player_name; the second has no such rule.
  scenario.AddFile("named.tsv", "Command\tArg1\tText\n\tおとめ\t你好\n\t索雷纳\t你好\n");
  adv.Player().Load(std::move(scenario));
  adv.Player().SetTypingSpeed(0);
  store.Set("player_name", story::Value("张 三"));
  adv.Player().StartAt("");
  adv.Player().Update(0.1);
  ASSERT_NE(adv.Player().CurrentPage(), nullptr);
  EXPECT_EQ(adv.Player().CurrentPage()->speakerName, "张 三");
  adv.Player().Advance();
  adv.Player().Update(0.1);
  EXPECT_EQ(adv.Player().CurrentPage()->speakerName, "索雷纳") << "other speakers keep their key";
}

TEST_F(CustomCommandManagerTest, SceneFieldsAreWiredByName) {
  engine::SceneObject& header = world.Engine().CreateObject("Header");
  engine::SceneObject& background = world.Engine().CreateObject("Background");
  // These five fields take a bare scene object, so one object can serve them all; reading it back
  // shows that the set reached the field.
  for (const char* field : {"_header", "_selection", "_loading", "_resultLoading", "_animationParent"}) {
    EXPECT_TRUE(engine::SetFieldTarget(*manager, field, &header)) << field;
    EXPECT_EQ(engine::GetFieldTarget(*manager, field), &header) << field;
  }
  EXPECT_TRUE(engine::SetFieldTarget(*manager, "_animationBgParent", &background));
  EXPECT_EQ(engine::GetFieldTarget(*manager, "_animationBgParent"), &background);
  // The system-UI field takes only the system-UI layer.
  EXPECT_FALSE(engine::SetFieldTarget(*manager, "_systemUi", &header));
}

}  // namespace
