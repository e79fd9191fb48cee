#pragma once
// "ShowDialog": asks the player something and branches on the answer. Arg1 names the dialog kind,
// Arg2 and Arg3 are the labels for Yes and No. Most kinds take their texts from the dialog table
// "DialogTbl"; the name input, the review prompt, the day reset, the end of a part and the paid
// character event open their own dialogs. The scenario is held until an answer leads on.
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/Dialog.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Routine.h"
#include "scenario/RowFlow.h"
#include "story/Command.h"

class Header;
enum class VideoOutcome;  // ads/GameAdManager.h

namespace story {
class IVariables;
}  // namespace story

namespace ADV {

class CustomCommandShowDialog : public story::CommandBase {
 public:
  // Coins a character event costs.
  static constexpr int CharaEventPrice = 4000;

  // `transform` is the system-UI layer's object, the parent of the dialogs. With the scenario
  // engine's variables a kind that is neither built in nor in "DialogTbl" is reported at load.
  CustomCommandShowDialog(const story::ScenarioRow& row, engine::Handle<engine::SceneObject> transform,
                          const story::IVariables* variables = nullptr);

  void DoCommand(story::AdvEngine& engine) override;
  std::vector<std::string> GetExtraStepIds(const story::CommandBase* next) const override;
  // Only the labels the kind can take.
  std::vector<std::string> GetJumpLabels() const override;

  // A rewarded video, run under the row: a watched one jumps to the Yes label; a failed one shows
  // the advert error, whose Close jumps to the No label. `co_await ShowRewardAd()` gives the
  // outcome after its jump.
  engine::AsyncOperation<VideoOutcome> ShowRewardAd();
  // Raises the custom trigger, then continues at the label; an empty label goes on after the row.
  void Jump(const std::string& label);

 private:
  // One flow per kind, each a routine of the row's run.
  engine::Routine FlowFor(story::AdvEngine& engine);
  engine::Routine GoOn(std::string why);
  engine::Routine AskName(engine::Handle<engine::SceneObject> parent, Dialog::Setting setting);
  engine::Routine AskReview(engine::Handle<engine::SceneObject> parent);
  engine::Routine AskResetToday(engine::Handle<engine::SceneObject> parent);
  engine::Routine AskEndPart(engine::Handle<engine::SceneObject> parent);
  engine::Routine AskCharaEvent(engine::Handle<engine::SceneObject> parent);
  // The table dialog: Yes and No lead on only where the kind handles them.
  enum class Answer { Ignored, Jumps, RewardedVideo };
  engine::Routine AskFromTable(engine::Handle<engine::SceneObject> parent, Dialog::Setting setting, Answer yes,
                               Answer no);
  engine::Routine RewardAd(engine::AsyncOperation<VideoOutcome> outcome);

  Dialog::Setting ReadSetting(story::AdvEngine& engine) const;
  // Reports, when the story loads, a kind the dialog table cannot show: no row for a kind that
  // shows its texts, or no caption on a button that answers it.
  void CheckTableEntry(const story::IVariables& variables) const;
  engine::SceneObject* DialogParent() const;
  // The layer's parent of full-screen dialogs.
  engine::SceneObject& UiParent(engine::SceneObject& dialogParent) const;
  // When the show brings no dialog no answer can ever come.
  void ReportNotShown() const;
  // The character event paid for: false when the coins do not reach.
  bool PayCharaEvent();
  void ShowHeader(bool shown);

  std::string _dialogType;
  std::string _yesJumpLabel;
  std::string _noJumpLabel;
  engine::Handle<engine::SceneObject> _transform;
  story::AdvEngine* _enggne = nullptr;

  engine::Handle<Header> header_;  // the bar this command hid
  detail::RowFlow flow_;
};

}  // namespace ADV
