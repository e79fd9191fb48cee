#pragma once
// `starnotes play` in a terminal: the story as text, driven by short commands typed at a prompt,
// while the frame loop runs in real time.
#include <istream>
#include <ostream>
#include <string>

#include "app/Host.h"

namespace app {

// Plays from the first row, or from `label` when one is given (2 when there is no such label).
int PlayInTerminal(const HostOptions& options, std::istream& in, std::ostream& out, const std::string& label = {});

}  // namespace app
