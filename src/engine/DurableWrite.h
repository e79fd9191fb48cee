#pragma once
// The one way the project writes files: a temporary file beside the target, flushed to disk,
// renamed over the target, then the directory flushed. A failed write leaves the old file as it was.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct WriteResult {
  bool ok = false;
  std::string error;  // empty when ok
  explicit operator bool() const { return ok; }
};

// Logs an error line naming the file when the write fails.
WriteResult WriteFileDurably(const std::filesystem::path& target, std::string_view bytes);

// Whole file contents, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// The temporary name used beside a target; a left-over one is never read.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target);

// Removes temporaries left in a directory by a crash; returns how many were removed.
size_t RemoveStaleTemporaries(const std::filesystem::path& directory);

// Test seam: when set, the write of the temporary file fails after this many bytes.
void SetDurableWriteFaultAfterBytes(std::optional<size_t> bytes);

}  // namespace engine
