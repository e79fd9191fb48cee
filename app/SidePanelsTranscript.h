#pragma once
// The calendar, favorability and part-time job offers as transcript lines: the calendar as it
// opens, turns and closes, the favorability button turning on or off, the favorability panel
// with its points, and every job offer a story choice shows.
#include <ostream>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "game/ByteSelectionItem.h"

namespace app {

class SidePanelsTranscript {
 public:
  explicit SidePanelsTranscript(std::ostream& out) : out_(out) {}
  // Call after every frame.
  void Report();
  void Reset();

 private:
  void ReportCalendar();
  void ReportFavorability();
  void ReportJobOffers();

  std::ostream& out_;
  std::string calendar_;  // what the calendar showed at the last report; empty while none is open
  bool favorabilityOn_ = false;
  std::string favorability_;  // the points the open panel showed; empty while none is open
  std::vector<engine::Handle<Scripts::UI::ByteSelectionItem>> offered_;
};

}  // namespace app
