#pragma once
// The content folder: resource and asset paths named by data are resolved inside it only.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class ContentRoot {
 public:
  explicit ContentRoot(std::filesystem::path root);

  const std::filesystem::path& Root() const { return root_; }

  // The file a relative, "/"-separated path names inside the root. Refused with a warning line (and
  // nothing returned): an empty or absolute path, a ".." segment, a backslash, a NUL byte, or a
  // path that leaves the root once symbolic links are followed.
  std::optional<std::filesystem::path> Resolve(std::string_view relative) const;
  // The file's UTF-8 text without a leading byte-order mark; nothing when refused or unreadable.
  std::optional<std::string> ReadText(std::string_view relative) const;
  bool Exists(std::string_view relative) const;

 private:
  std::filesystem::path root_;  // canonical where it exists
};

}  // namespace engine
