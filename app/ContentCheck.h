#pragma once
// `starnotes check`: loads the content as the game does and lists every problem once, as
// "file:line:column: error|warning: message" with paths relative to the content folder, then a
// count line.
#include <filesystem>
#include <ostream>
#include <string>

namespace app {

// 0 when nothing is wrong (warnings allowed), 1 with errors, 2 when the folder cannot be read.
int RunContentCheck(const std::filesystem::path& content, std::ostream& out, std::ostream& err);

// A diagnostic's file named from the content folder: the scenario names its files without their
// folder, the sheet relative to the content and a file that could not be read by its full path.
std::string ContentRelativeName(const std::string& file, const std::filesystem::path& content);

}  // namespace app
