#pragma once
// The game's command line: `play`, `run SCRIPT`, `check`, `prefs` and `--version`, as the starnotes
// binary takes it; without a command or with an unknown one it says which there are.

namespace app {

// argv[0] is the program name. 0 on success; 1 when a session's expectation failed; 2 for a
// usage or script error.
int RunCommandLine(int argc, const char* const* argv);

}  // namespace app
