#pragma once
// Session scripts: one command a line, played headless on virtual time, with a transcript of
// what the player would see and what the game reports.
#include <filesystem>
#include <ostream>
#include <string>

#include "app/Host.h"

namespace app {

// 0 when every expectation held, 1 when one did not, 2 on a script error.
int RunSessionScript(const std::filesystem::path& script, const HostOptions& options, std::ostream& out,
                     std::ostream& err);
int RunSessionText(const std::string& text, const std::string& scriptName, const HostOptions& options,
                   std::ostream& out, std::ostream& err);

}  // namespace app
