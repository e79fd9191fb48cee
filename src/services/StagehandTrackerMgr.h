#pragma once
// Owns the analytics tracker and hands out the distribution channel id.
#include <string>

#include "engine/Object.h"
#include "framework/Singleton.h"
#include "services/StagehandTrackerTemplate.h"

namespace com::lumora::stagehand {

class StagehandTrackerMgr : public SingletonComponent<StagehandTrackerMgr> {
  SN_COMPONENT(StagehandTrackerMgr)
 public:
  // The framework's start of the trackers (the world builder installs it there): the manager and
  // its tracker, with charge recording switched off.
  static void StartTrackers();
  // Once: names the object "StagehandTrackerMgr" and starts the tracker.
  void Init();
  // The tracker of this object (added when missing); initialises the manager first.
  StagehandTrackerTemplate* GetPlugin();
  std::string GetChannelID();

  bool IsInit() const { return isInit; }

 private:
  engine::Handle<StagehandTrackerTemplate> _template;
  bool isInit = false;
};

}  // namespace com::lumora::stagehand
