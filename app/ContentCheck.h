#pragma once
// `starnotes check`: loads the content as the game does and lists every problem once, as
// "file:line:column: error|warning: message" with paths relative to the content folder, then a
// count line.
#include <filesystem>
#include <ostream>

namespace app {

// 0 when nothing is wrong (warnings allowed), 1 with errors, 2 when the folder cannot be read.
int RunContentCheck(const std::filesystem::path& content, std::ostream& out, std::ostream& err);

}  // namespace app
