#pragma once
// Session scripts: one command a line, played headless on virtual time, with a transcript of
// what the player would see and what the game reports.
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/Host.h"
#include "engine/Layout.h"

namespace app {

struct SessionOptions {
  // Any error the game logs fails the session unless an `expect log` right after claims it.
  bool strict = false;
  // Log and analytics lines stay out of the transcript.
  bool quiet = false;
  // Every transcript line starts with the frame number and the clock.
  bool stamps = false;
  // click, key and screenshot play against a real window (a display is needed), not a picture in
  // memory, of this size.
  bool window = false;
  int windowWidth = 540;
  int windowHeight = 960;
  // The process ends with the session (the command line's run), so the last host's teardown may
  // leave bulk memory to the system.
  bool endsProcess = false;
};

// The whole script is read and checked before its first command plays. 0 when every
// expectation held, 1 when one did not, 2 on a script error.
int RunSessionScript(const std::filesystem::path& script, const HostOptions& options, std::ostream& out,
                     std::ostream& err, const SessionOptions& session = {});
int RunSessionText(const std::string& text, const std::string& scriptName, const HostOptions& options,
                   std::ostream& out, std::ostream& err, const SessionOptions& session = {});

// A session played one command at a time, for drivers that choose the next command from what
// the game shows (the soak). The same commands and transcript as a script.
class SessionPlayer {
 public:
  enum class Outcome { Done, ExpectFailed, ScriptError };
  struct Result {
    Outcome outcome = Outcome::Done;
    std::string message;  // why, unless Done
  };

  SessionPlayer(const HostOptions& options, std::ostream& transcript, const SessionOptions& session = {});
  ~SessionPlayer();
  SessionPlayer(const SessionPlayer&) = delete;
  SessionPlayer& operator=(const SessionPlayer&) = delete;

  // One script line; a comment or blank line does nothing.
  Result Execute(const std::string& line);
  // The running game (a new one after each restart).
  Host& CurrentHost();
  // Where the design lands in the window the click, key and screenshot commands use (nothing
  // before the first of them).
  std::optional<engine::LetterBox> WindowLetterBox() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace app
