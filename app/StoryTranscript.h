#pragma once
// What the player sees of the story, as transcript lines: each text page once it shows, each set
// of choices when it opens, the end of the scenario, and the header's coins and stamina.
#include <map>
#include <ostream>
#include <set>
#include <string>

namespace app {

class StoryTranscript {
 public:
  explicit StoryTranscript(std::ostream& out) : out_(out) {}
  // Call after every frame.
  void Report();
  // Forget what was shown (a new game process starts).
  void Reset();

 private:
  std::ostream& out_;
  std::string lastPage_;
  bool wasChoosing_ = false;
  bool reportedEnd_ = false;
  int lastMoney_ = -1;
  int lastStamina_ = -1;
  std::map<std::string, bool> panels_;       // field name -> shown
  std::set<std::string> animations_;         // "parent/child" names on screen
  void ReportPanels();
};

}  // namespace app
