/*
 * Creates the analytics tracker on the manager's own object when first needed and answers channel
 * id requests through it. Init and GetPlugin call each other, so either may come first and both
 * may be repeated.
 */
#include "services/StagehandTrackerMgr.h"

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "services/StagehandTrackerTapDB.h"

namespace com::lumora::stagehand {

void StagehandTrackerMgr::StartTrackers() {
  StagehandTrackerMgr* manager = StagehandTrackerMgr::Instance();
  if (!manager) {
    engine::Log::Warning("StagehandTrackerMgr", "no engine to start the trackers in");
    return;
  }
  manager->Init();
  if (StagehandTrackerTemplate* tracker = manager->GetPlugin()) tracker->SetChargeRecordEnabled(false);
}

void StagehandTrackerMgr::Init() {
  if (isInit) return;
  // Must be set before GetPlugin is called below: GetPlugin calls Init again, and without the flag
  // the two would recurse without end.
  isInit = true;
  Owner().SetName("StagehandTrackerMgr");
  if (!_template) {
    if (StagehandTrackerTemplate* tracker = GetPlugin()) tracker->Init();
  }
}

StagehandTrackerTemplate* StagehandTrackerMgr::GetPlugin() {
  Init();
  if (!_template) {
    // A tracker already on the object is reused, so no second one is added.
    StagehandTrackerTapDB* tracker = Owner().GetComponent<StagehandTrackerTapDB>();
    if (!tracker) tracker = Owner().AddComponent<StagehandTrackerTapDB>();
    _template = engine::Handle<StagehandTrackerTemplate>(tracker);
  }
  return _template.Get();
}

std::string StagehandTrackerMgr::GetChannelID() {
  StagehandTrackerTemplate* tracker = GetPlugin();
  return tracker ? tracker->GetChannelID() : std::string("tidal8");
}

}  // namespace com::lumora::stagehand
