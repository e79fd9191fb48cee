#pragma once
// The font the window writes with: one that covers Chinese, found through fontconfig.
#include <filesystem>
#include <optional>
#include <string>

namespace device::window {

// The file of a font that has the glyphs of `language` ("zh-cn"), or nothing when the machine has
// none (the reason in *why).
std::optional<std::filesystem::path> FindFontFor(const std::string& language, std::string* why = nullptr);

}  // namespace device::window
