#pragma once
// The calendar, favorability and part-time job offers as the text front ends show them:
// transcript lines for the calendar as it opens, turns and closes, the favorability button
// turning on or off, the favorability panel with its points, and every job offer a story choice
// shows; and the keys of terminal play that open, turn and close them.
#include <functional>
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

namespace SidePanelsPlay {

// The help line of these keys.
extern const char* const kHelp;

// Handles a key of terminal play that belongs to these panels: v opens the calendar from the
// header or turns its page, V closes it; f presses the favorability button, F closes its panel.
// False when the key is not theirs. `record` gets the session line of a tap.
bool Key(engine::Engine& engine, char key, std::ostream& out, const std::function<void(const std::string&)>& record);

}  // namespace SidePanelsPlay

}  // namespace app
