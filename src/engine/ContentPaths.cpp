#include "engine/ContentPaths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "engine/DurableWrite.h"
#include "engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The refused path goes into the log; control bytes are shown escaped so the line stays one line.
std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += ch;
    }
  }
  return out;
}

std::nullopt_t Refuse(std::string_view relative) {
  Log::Warning("Content", "refused path outside the content folder: " + Printable(relative));
  return std::nullopt;
}

bool HasDotDotSegment(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// Whether path lies in root or is root; both are normalised absolute paths.
bool IsInside(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // the trailing empty element of "dir/"
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace

ContentRoot::ContentRoot(fs::path root) {
  std::error_code ec;
  auto absolute = fs::absolute(root, ec);
  if (ec) absolute = root;
  auto canonical = fs::weakly_canonical(absolute, ec);
  root_ = ec ? absolute.lexically_normal() : canonical;
  rootIsCanonical_ = !ec && fs::is_directory(root_, ec) && !ec;
  // "dir/" and "dir" must compare alike in IsInside.
  if (!root_.has_filename() && root_.has_relative_path()) root_ = root_.parent_path();
}

std::optional<fs::path> ContentRoot::Resolve(std::string_view relative) const {
  if (relative.empty() || relative.front() == '/' || relative.find('\\') != std::string_view::npos ||
      relative.find('\0') != std::string_view::npos || HasDotDotSegment(relative))
    return Refuse(relative);
  const fs::path joined = (root_ / fs::path(relative)).lexically_normal();
  if (!HasLinkBelowRoot(joined)) return joined;
  std::error_code ec;
  // Follows every symbolic link that exists along the way, so a link pointing out is caught.
  const fs::path real = fs::weakly_canonical(joined, ec);
  if (ec) return Refuse(relative);
  if (!IsInside(real, root_)) return Refuse(relative);
  return real;
}

bool ContentRoot::HasLinkBelowRoot(const fs::path& joined) const {
  // The root is canonical, so only the parts below it can be links: one lstat a part, where a
  // full canonical form reads every part from the file system's root, twice.
  if (!rootIsCanonical_) return true;
  auto part = joined.begin();
  for (auto r = root_.begin(); r != root_.end(); ++r, ++part) {
    if (part == joined.end()) return true;
  }
  fs::path at = root_;
  for (; part != joined.end(); ++part) {
    if (part->empty()) break;  // the trailing empty part of "dir/"
    at /= *part;
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0) return errno != ENOENT && errno != ENOTDIR;  // the rest does not exist
    if (S_ISLNK(info.st_mode)) return true;
  }
  return false;
}

std::optional<std::string> ContentRoot::ReadText(std::string_view relative) const {
  auto path = Resolve(relative);
  if (!path) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(*path, ec)) return std::nullopt;
  auto text = ReadWholeFile(*path);
  if (!text) {
    Log::Warning("Content", "cannot read " + path->string());
    return std::nullopt;
  }
  if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
  return text;
}

std::vector<std::string> ContentRoot::ListFiles(std::string_view relativeFolder, std::string_view extension) const {
  std::vector<std::string> out;
  std::optional<fs::path> folder = relativeFolder.empty() ? std::optional<fs::path>(root_) : Resolve(relativeFolder);
  if (!folder) return out;
  const std::string prefix = relativeFolder.empty() ? std::string() : std::string(relativeFolder) + "/";
  std::error_code ec;
  for (auto it = fs::directory_iterator(*folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.ends_with(extension) || name.size() == extension.size()) continue;
    std::string relative = prefix + name;
    const auto real = Resolve(relative);
    std::error_code fileEc;
    if (real && fs::is_regular_file(*real, fileEc)) out.push_back(std::move(relative));
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool ContentRoot::Exists(std::string_view relative) const {
  auto path = Resolve(relative);
  if (!path) return false;
  std::error_code ec;
  return fs::exists(*path, ec);
}

}  // namespace engine
