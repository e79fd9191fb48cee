#pragma once
// The costume and database catalogues as the text front ends show them: transcript lines when a
// catalogue screen opens, changes and closes, and the keys of terminal play that list, buy and
// view the entries.
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

// The lines a catalogue screen shows now, keyed by what they describe (a group, an entry, the
// detail); empty while the screen is closed.
std::map<std::string, std::string> DescribeCatalogueScreen(engine::Engine& engine, const std::string& screen);

class CatalogueTranscript {
 public:
  explicit CatalogueTranscript(std::ostream& out) : out_(out) {}
  // Call after every frame.
  void Report();
  void Reset() { shown_.clear(); }

 private:
  std::ostream& out_;
  // screen -> the lines last reported while it was open
  std::map<std::string, std::map<std::string, std::string>> shown_;
};

namespace CataloguePlay {

// The help line of the catalogue keys.
extern const char* const kHelp;

// Handles a key of terminal play that belongs to the catalogues: on the hub or the menu, c and d
// press the costume catalogue and database buttons; on a list 1-9 tap an entry (buy or view) and
// c lists it again; on a detail screen < and > step; k goes back. Without a catalogue screen or
// a hub, c and d list the tables with their prices and locks. False when the key is not theirs
// now. `record` gets the session line of a tap.
bool Key(engine::Engine& engine, char key, std::ostream& out, const std::function<void(const std::string&)>& record);

}  // namespace CataloguePlay
}  // namespace app
