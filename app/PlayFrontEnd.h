#pragma once
// `starnotes play` in a terminal: the story as text, driven by short commands typed at a prompt,
// while the frame loop runs in real time.
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>

#include "app/Host.h"

namespace app {

// Plays from the first row, or from `label` when one is given ("FILE:LINE": from that row of a
// scenario file; 2 when there is no such label or row);
// with `record`, writes what the player did there as a session script.
int PlayInTerminal(const HostOptions& options, std::istream& in, std::ostream& out, const std::string& label = {},
                   const std::filesystem::path& record = {});

}  // namespace app
