/*
 * Asks the advert manager for a full-screen advert and schedules the custom trigger that ends the
 * row's own wait.
 */
#include "scenario/CustomCommandShowInterstitial.h"

#include "ads/GameAdManager.h"
#include "engine/Log.h"
#include "story/AdvEngine.h"
#include "story/Scenario.h"

namespace ADV {

namespace {
constexpr const char* kTag = "CustomCommandShowInterstitial";
}

CustomCommandShowInterstitial::CustomCommandShowInterstitial(const story::ScenarioRow& row)
    : CommandBase(row), _tag(row.ReadString("Arg1", "Default")) {}

std::vector<std::string> CustomCommandShowInterstitial::GetExtraStepIds(const story::CommandBase*) const {
  return detail::WaitCustomSteps();
}

void CustomCommandShowInterstitial::DoCommand(story::AdvEngine& engine) {
  // A missing manager is only logged. The trigger below is raised on either path, since the wait
  // set up by GetExtraStepIds would otherwise have nothing to end it.
  if (GameAdManager* ads = GameAdManager::Instance())
    ads->ShowInterstitial();
  else
    engine::Log::Error(kTag, Row().Where() + ": no advert manager; no advert");
  // Whether an advert shows or not, the story goes on next frame.
  detail::RaiseAtEndOfFrame(engine, RunScope(), kTag);
}

}  // namespace ADV
