#pragma once
// What every fuzz target shares: a quiet log, the game's content folder and a scratch directory
// of this process for the targets whose parser reads a file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/Log.h"

namespace fuzz {

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Millions of runs would flood the terminal; the parsers' log lines are not what is tested.
inline void QuietLog() {
  class Drop : public engine::ILogSink {
   public:
    void Write(const engine::LogLine&) override {}
  };
  static engine::LogSinkHandle handle = engine::Log::AddSink(std::make_shared<Drop>());
}

inline std::filesystem::path ContentFolder() { return SN_DEFAULT_CONTENT; }

// An empty directory of this process under the temporary folder, removed at exit.
inline std::filesystem::path ScratchDirectory(std::string_view name) {
  struct Root {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("starnotes-fuzz-" + std::to_string(::getpid()));
    ~Root() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static Root root;
  const auto dir = root.path / std::string(name);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  return dir;
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fuzz
