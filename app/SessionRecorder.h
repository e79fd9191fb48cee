#pragma once
// `play --record FILE`: what the player did, as a session script that `run` replays: the clock,
// the frames between actions, the actions and advert outcomes, and before each action what was
// on the screen (the page, the open dialog, the header values) as expectations.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/DateTime.h"

namespace app {

class SessionRecorder {
 public:
  SessionRecorder(std::filesystem::path file, engine::DateTime start);

  // After every frame.
  void Frame() { ++frames_; }
  // `command` is a script line; `framesItRuns` how many frames the runner plays for it.
  void Action(const std::string& command, int framesItRuns = 1);
  // Before the latest action, so the simulated device gives the same outcome on replay.
  void AdvertEvent(const std::string& kind, const std::string& event);
  // Writes the script whole (after every action and at the end).
  bool Write();

  // "text" with \" \\ \n \t escaped, as the runner reads it.
  static std::string Quote(const std::string& text);

 private:
  void ExpectScreen();

  std::filesystem::path file_;
  std::vector<std::string> lines_;
  size_t lastAction_ = 0;  // index of the latest action line
  int frames_ = 0;          // since the latest action
  int owed_ = 0;            // frames the latest action plays in the runner
  bool reported_ = false;   // a write failure was reported
};

}  // namespace app
