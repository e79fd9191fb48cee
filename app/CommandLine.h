#pragma once
// The game's command line: `play`, `run SCRIPT`, `check` and `prefs`, as the starnotes binary takes it.

namespace app {

// argv[0] is the program name. 0 on success; 1 when a session's expectation failed; 2 for a
// usage or script error.
int RunCommandLine(int argc, const char* const* argv);

}  // namespace app
