#pragma once
// The first scene's start-up component: starts the framework (trackers, save store, application
// state, adverts), counts the networked starts in "APPSTART_TIMES", opens the cross-promotion
// panel and calls the rating hook on the 4th to 7th counted start. One lives for the whole run;
// a second one removes itself.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class TidalRec : public engine::Component {
  SN_COMPONENT(TidalRec)
 public:
  // Counted starts stop growing here.
  static constexpr int32_t kMaxAppStartTimes = 100;
  // Waited for before a networked start is counted.
  static constexpr double kStartDelaySeconds = 2.0;

  // The instance in the loaded scenes, looked up on first use and again once it has gone; null
  // (with an error line) when there is none.
  static TidalRec* Instance();
  // The start count of this run (0 until it is counted).
  static inline int32_t app_start_times = 0;
  // The cross-promotion panel for this package and channel.
  static void ShowTidalAd();

  // Bound to the application-state watcher: the second focus return of the run is logged once.
  void OnGameRefocused();
  int32_t Count() const { return count; }
  bool IsShownAd() const { return isShownAd; }

  void OnCreate() override;

 private:
  engine::Routine TryRateStars();

  static inline engine::Handle<TidalRec> _rec;
  int32_t count = 0;
  bool isShownAd = false;
};
