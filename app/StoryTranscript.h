#pragma once
// What the player sees of the story, as transcript lines: each text page once it shows, each set
// of choices when it opens, the end of the scenario, the screen on top with what it lists (the
// engine's own views: slots, settings, scenes), the header's coins and stamina, the heroine's
// looks, and the calendar, favorability and job offers.
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/CataloguePlay.h"
#include "app/SidePanelsPlay.h"

namespace app {

class StoryTranscript {
 public:
  explicit StoryTranscript(std::ostream& out) : out_(out), catalogues_(out) {}
  // Call after every frame.
  void Report();
  // Forget what was shown (a new game process starts).
  void Reset();
  // Line breaks in texts (a line break or the two characters \n) shown as such, for a player;
  // off, a page stays one transcript line.
  void SetLineBreaks(bool on) { lineBreaks_ = on; }
  // The logo and the screen on top as lines (a front end that draws the screens turns them off).
  void SetScreenLines(bool on) { screenLines_ = on; }
  static std::string WithLineBreaks(const std::string& text, const std::string& indent);

 private:
  std::ostream& out_;
  bool lineBreaks_ = false;
  bool screenLines_ = true;
  std::string lastPage_;
  std::string view_ = "none";  // the screen on top
  bool logo_ = false;
  bool wasChoosing_ = false;
  bool reportedEnd_ = false;
  int lastMoney_ = -1;
  int lastStamina_ = -1;
  std::map<std::string, bool> panels_;       // field name -> shown
  std::set<std::string> animations_;         // "parent/child" names on screen
  // The heroine: when she appears or goes, the eight images she wears, her eyes and her mouth.
  struct Heroine {
    bool shown = false;
    std::string looks;
    std::string eyes;
    std::string mouth;
  } heroine_;
  CatalogueTranscript catalogues_;
  SidePanelsTranscript sidePanels_{out_};
  std::vector<std::string> listing_;  // what the screen on top lists
  void ReportPanels();
  void ReportScreens();
  void ReportHeroine();
};

}  // namespace app
