#pragma once
// The content folder: resource and asset paths named by data are resolved inside it only.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  // The regular files directly in a folder inside the root ("" is the root itself) whose names end
  // in the extension, as relative paths in name order, for ReadText. An entry whose link leads out
  // of the root is left out with the warning line of Resolve.
  std::vector<std::string> ListFiles(std::string_view relativeFolder, std::string_view extension) const;

 private:
  // Whether a path below the root may hold a symbolic link, so that it needs its canonical form.
  bool HasLinkBelowRoot(const std::filesystem::path& joined) const;

  std::filesystem::path root_;  // canonical where it exists
  bool rootIsCanonical_ = false;  // it exists as a folder and root_ is its canonical form
};

}  // namespace engine
