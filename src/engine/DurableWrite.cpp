#include "engine/DurableWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/Log.h"

namespace engine {
namespace {

constexpr std::string_view kTempSuffix = ".sn-tmp";
std::optional<size_t> g_faultAfter;

std::string ErrnoText(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

bool WriteAll(int fd, std::string_view bytes, std::string& error) {
  size_t limit = bytes.size();
  bool injected = false;
  if (g_faultAfter && *g_faultAfter < limit) {
    limit = *g_faultAfter;
    injected = true;
  }
  size_t done = 0;
  while (done < limit) {
    ssize_t n = ::write(fd, bytes.data() + done, limit - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = ErrnoText("write");
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (injected) {
    error = "write: injected failure";
    return false;
  }
  return true;
}

void SyncDirectory(const std::filesystem::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

std::filesystem::path TemporaryPathFor(const std::filesystem::path& target) {
  auto tmp = target;
  tmp += kTempSuffix;
  return tmp;
}

void SetDurableWriteFaultAfterBytes(std::optional<size_t> bytes) { g_faultAfter = bytes; }

WriteResult WriteFileDurably(const std::filesystem::path& target, std::string_view bytes) {
  WriteResult result;
  std::error_code ec;
  const auto dir = target.parent_path();
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  const auto tmp = TemporaryPathFor(target);
  // O_TRUNC: a temporary left by a crash is simply overwritten.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    result.error = ErrnoText("open " + tmp.string());
  } else {
    bool ok = WriteAll(fd, bytes, result.error);
    if (ok && ::fsync(fd) != 0) {
      result.error = ErrnoText("fsync");
      ok = false;
    }
    if (::close(fd) != 0 && ok) {
      result.error = ErrnoText("close");
      ok = false;
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
      result.error = ErrnoText("rename");
      ok = false;
    }
    if (ok) {
      SyncDirectory(dir);
      result.ok = true;
      return result;
    }
    std::filesystem::remove(tmp, ec);
  }
  Log::Error("[DurableWrite]could not write " + target.string() + ": " + result.error);
  return result;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(out).str();
}

size_t RemoveStaleTemporaries(const std::filesystem::path& directory) {
  size_t removed = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(directory, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const auto name = it->path().filename().string();
    if (name.size() > kTempSuffix.size() && name.ends_with(kTempSuffix)) {
      std::error_code rm;
      if (std::filesystem::remove(it->path(), rm)) ++removed;
    }
  }
  return removed;
}

}  // namespace engine
