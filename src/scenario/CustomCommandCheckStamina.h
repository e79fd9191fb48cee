#pragma once
// "CheckStamina": lets the story go on when the player has the stamina Arg1 asks for (default 0);
// otherwise offers a rewarded video that refills stamina, and continues at the Arg3 label when the
// player declines. After a watched video the story goes on whatever the stamina is then.
#include <string>
#include <vector>

#include "engine/OwnerScope.h"
#include "engine/Routine.h"
#include "scenario/RowFlow.h"
#include "story/Command.h"

namespace ADV {

class CustomCommandCheckStamina : public story::CommandBase {
 public:
  explicit CustomCommandCheckStamina(const story::ScenarioRow& row);
  void DoCommand(story::AdvEngine& engine) override;
  std::vector<std::string> GetExtraStepIds(const story::CommandBase* next) const override;

 private:
  // What became of one stamina offer.
  enum class Offer { Declined, Watched, Failed, Unanswered };

  // The row's run: enough stamina goes on; otherwise the offer decides.
  engine::Routine Check(story::AdvEngine& engine);
  // After a failed video the story has gone on, and the offer is made again until the stamina
  // suffices, a video is watched or the player declines; the offer stays on screen meanwhile.
  engine::Routine OfferAgain(story::AdvEngine& engine);
  // The offer itself, as a flow of its own under `owner`: the dialog, its answer, the video.
  engine::AsyncOperation<Offer> MakeOffer(engine::OwnerScope& owner);
  engine::Routine OfferFlow(engine::OwnerScope& owner, engine::AsyncOperation<Offer> result);
  bool HasEnough(story::AdvEngine& engine) const;

  int32_t _useStamina = 0;
  std::string _jumpLabel;
  detail::RowFlow flow_;
  // The offer left on screen once the row's run has ended; ends with the command.
  engine::OwnerScope leftOnScreen_;
};

}  // namespace ADV
