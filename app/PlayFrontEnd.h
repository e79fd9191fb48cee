#pragma once
// `starnotes play` in a terminal: the screens and the story as text, driven by single keys (or
// lines from a pipe), while the frame loop runs in real time; tests drive it on virtual time.
#include <filesystem>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "app/Host.h"

namespace app {

// What the player typed while the loop waited for a frame.
struct TypedInput {
  std::string keys;                // single keys, read from a terminal
  std::vector<std::string> lines;  // whole lines, read from a pipe or a file
  bool closed = false;             // nothing more will come: play ends
};

// Where play's keys come from and when its frames are due.
class PlayInput {
 public:
  virtual ~PlayInput() = default;
  // Returns once the next frame is due, with what was typed meanwhile.
  virtual TypedInput BeforeFrame() = 0;
};

enum class StartResult { Waiting, Started, Failed };
// The game starts at its title; with a label, or a row as "FILE:LINE", straight in the story once
// it has loaded its boot data, telling `record` the script line that does the same (error says
// why not).
StartResult StartOnceBooted(const std::string& label, const std::function<void(const std::string&)>& record,
                            std::string& error);

// Plays from the first row, or from `label` when one is given ("FILE:LINE": from that row of a
// scenario file; 2 when there is no such label or row);
// with `record`, writes what the player did there as a session script.
int PlayInTerminal(const HostOptions& options, std::istream& in, std::ostream& out, const std::string& label = {},
                   const std::filesystem::path& record = {});
// The same, one frame of Host::kFrame for every BeforeFrame of `input`.
int PlayInTerminal(const HostOptions& options, PlayInput& input, std::ostream& out, const std::string& label = {},
                   const std::filesystem::path& record = {});

}  // namespace app
