#pragma once
// `starnotes play` in a terminal: the story as text, driven by short commands typed at a prompt,
// while the frame loop runs in real time.
#include <istream>
#include <ostream>

#include "app/Host.h"

namespace app {

int PlayInTerminal(const HostOptions& options, std::istream& in, std::ostream& out);

}  // namespace app
