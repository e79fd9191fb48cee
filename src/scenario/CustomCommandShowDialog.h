#pragma once
// "ShowDialog": asks the player something and branches on the answer. Arg1 names the dialog kind,
// Arg2 and Arg3 are the labels for Yes and No. Most kinds take their texts from the dialog table
// "DialogTbl"; the name input, the review prompt, the day reset, the end of a part and the paid
// character event open their own dialogs. The scenario is held until an answer leads on.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/Dialog.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "scenario/CommandSupport.h"
#include "story/Command.h"

class Header;

namespace ADV {

class CustomCommandShowDialog : public story::CommandBase {
 public:
  // Coins a character event costs.
  static constexpr int CharaEventPrice = 4000;

  // `transform` is the system-UI layer's object, the parent of the dialogs.
  CustomCommandShowDialog(const story::ScenarioRow& row, engine::Handle<engine::SceneObject> transform);

  void DoCommand(story::AdvEngine& engine) override;
  std::vector<std::string> GetExtraStepIds(const story::CommandBase* next) const override;
  // Only the labels the kind can take.
  std::vector<std::string> GetJumpLabels() const override;

  // A rewarded video: a watched one jumps to the Yes label and then runs onComplete; a failed one
  // shows the advert error, whose Close jumps to the No label and then runs afterFailure.
  void ShowRewardAd(std::function<void()> onComplete = nullptr, std::function<void()> afterFailure = nullptr);
  // Raises the custom trigger, then continues at the label; an empty label goes on after the row.
  void Jump(const std::string& label);

 private:
  Dialog::Setting ReadSetting(story::AdvEngine& engine) const;
  engine::SceneObject* DialogParent() const;
  // The layer's parent of full-screen dialogs.
  engine::SceneObject& UiParent(engine::SceneObject& dialogParent) const;
  // Subscribes to the shown dialog. When the show brings no dialog no answer can ever come, so
  // `orElse` runs instead, by default going on after the row.
  template <class D>
  void WhenShown(const engine::Observable<D*>& shown, std::function<void(D&)> onShown,
                 std::function<void()> orElse = nullptr);

  void ShowInputName(engine::SceneObject& parent, const Dialog::Setting& setting);
  void ShowReview(engine::SceneObject& parent);
  void ShowResetToday(engine::SceneObject& parent);
  void ShowEndPart(engine::SceneObject& parent);
  void ShowCharaEvent(engine::SceneObject& parent);
  void PayCharaEvent();
  // The table dialog: Yes and No lead on only where the kind handles them.
  enum class Answer { Ignored, Jumps, RewardedVideo };
  void ShowTableDialog(engine::SceneObject& parent, const Dialog::Setting& setting, Answer yes, Answer no);
  void ShowHeader(bool shown);

  std::string _dialogType;
  std::string _yesJumpLabel;
  std::string _noJumpLabel;
  engine::Handle<engine::SceneObject> _transform;
  story::AdvEngine* _enggne = nullptr;

  engine::Handle<Header> header_;  // the bar this command hid
  bool running_ = false;           // inside DoCommand, where a raised trigger is undone
  detail::CommandLife life_;
};

}  // namespace ADV
