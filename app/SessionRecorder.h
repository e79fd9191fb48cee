#pragma once
// `play --record FILE`: what the player did, as a session script that `run` replays: the clock,
// the frames between actions, the actions and advert outcomes, and before each action what was
// on the screen (the page, the open dialog, the header values) as expectations.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/DateTime.h"

namespace engine {
class Component;
}  // namespace engine

namespace app {

class SessionRecorder {
 public:
  SessionRecorder(std::filesystem::path file, engine::DateTime start);

  // After every frame.
  void Frame() { ++frames_; }
  // `command` is a script line; `framesItRuns` how many frames the runner plays for it.
  void Action(const std::string& command, int framesItRuns = 1);
  // What a front end reports as the player acts on a control (a button, a toggle), before the
  // tap reaches it; the line addresses it as the runner does. A control no field holds is
  // written as a comment, so the replay says where it cannot follow.
  void Tapped(const engine::Component& control);
  // The text the player gave an input field.
  void Typed(const engine::Component& field, const std::string& text);
  // "Type.field" (the newest live component of that type holds it) or "Type#N.field" for the
  // control; empty when no field of a live component holds it. The outermost component above the
  // control in the scene is preferred (the dialog, not its button's own parts).
  static std::string AddressOf(const engine::Component& control);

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
