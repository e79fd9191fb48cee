#include "engine/DurableWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>

#include "engine/Log.h"

namespace engine {
namespace {

constexpr std::string_view kTempSuffix = ".sn-tmp";
std::optional<size_t> g_faultAfter;
DurableFileSystem g_realFileSystem;
DurableFileSystem* g_fileSystem = &g_realFileSystem;

// Targets whose last write failed: failures in a row and paced attempts still to skip.
struct Failing {
  int failures = 0;
  int skip = 0;
};
std::map<std::filesystem::path, Failing>& FailingTargets() {
  static std::map<std::filesystem::path, Failing> targets;
  return targets;
}

constexpr int kMaxSkippedAttempts = 512;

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
    const long n = g_fileSystem->Write(fd, bytes.data() + done, limit - done);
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

void Succeeded(const std::filesystem::path& target) {
  g_fileSystem->Written(target);
  if (const auto it = FailingTargets().find(target); it != FailingTargets().end()) {
    Log::Info("DurableWrite", "wrote " + target.string() + " again after " + std::to_string(it->second.failures) +
              " failed attempts");
    FailingTargets().erase(it);
  }
}

void Failed(const std::filesystem::path& target, const std::string& error) {
  Failing& failing = FailingTargets()[target];
  if (failing.failures == 0) {
    Log::Error("DurableWrite", "could not write " + target.string() + ": " + error +
               " (tried again later; reported again once it succeeds)");
  }
  ++failing.failures;
  failing.skip = std::min(kMaxSkippedAttempts, 1 << std::min(failing.failures, 9));
}

void SyncDirectory(const std::filesystem::path& dir) { g_fileSystem->FlushDirectory(dir); }

}  // namespace

int DurableFileSystem::Open(const std::filesystem::path& temporary) {
  // O_TRUNC: a temporary left by a crash is simply overwritten.
  return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

long DurableFileSystem::Write(int fd, const char* bytes, size_t size) { return ::write(fd, bytes, size); }

int DurableFileSystem::Flush(int fd) { return ::fsync(fd); }

int DurableFileSystem::Close(int fd) { return ::close(fd); }

int DurableFileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str());
}

int DurableFileSystem::FlushDirectory(const std::filesystem::path& directory) {
  int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int result = ::fsync(fd);
  ::close(fd);
  return result;
}

DurableFileSystem* SetDurableFileSystem(DurableFileSystem* fileSystem) {
  DurableFileSystem* previous = g_fileSystem == &g_realFileSystem ? nullptr : g_fileSystem;
  g_fileSystem = fileSystem ? fileSystem : &g_realFileSystem;
  return previous;
}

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
  const int fd = g_fileSystem->Open(tmp);
  if (fd < 0) {
    result.error = ErrnoText("open " + tmp.string());
  } else {
    bool ok = WriteAll(fd, bytes, result.error);
    if (ok && g_fileSystem->Flush(fd) != 0) {
      result.error = ErrnoText("fsync");
      ok = false;
    }
    if (g_fileSystem->Close(fd) != 0 && ok) {
      result.error = ErrnoText("close");
      ok = false;
    }
    if (ok && g_fileSystem->Rename(tmp, target) != 0) {
      result.error = ErrnoText("rename");
      ok = false;
    }
    if (ok) {
      // The new file is in place; a failed directory flush only risks it surviving a power loss.
      g_fileSystem->FlushDirectory(dir);
      result.ok = true;
      Succeeded(target);
      return result;
    }
    std::filesystem::remove(tmp, ec);
  }
  Failed(target, result.error);
  return result;
}

WriteResult WriteFileInPlace(const std::filesystem::path& target, std::string_view bytes) {
  WriteResult result;
  const auto dir = target.parent_path();
  bool created = false;
  int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    created = true;
  }
  if (fd < 0) {
    result.error = ErrnoText("open " + target.string());
  } else {
    // Overwritten from the start and cut to the new length; a same-length rewrite touches no
    // metadata, so the flush is of the data alone.
    bool ok = WriteAll(fd, bytes, result.error);
    struct stat info {};
    if (ok && ::fstat(fd, &info) == 0 && static_cast<size_t>(info.st_size) != bytes.size() &&
        ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
      result.error = ErrnoText("ftruncate");
      ok = false;
    }
    if (ok && ::fdatasync(fd) != 0) {
      result.error = ErrnoText("fdatasync");
      ok = false;
    }
    if (::close(fd) != 0 && ok) {
      result.error = ErrnoText("close");
      ok = false;
    }
    if (ok) {
      if (created) SyncDirectory(dir);
      result.ok = true;
      Succeeded(target);
      return result;
    }
  }
  Failed(target, result.error);
  return result;
}

bool DurableWriteIsDue(const std::filesystem::path& target, WritePacing pacing) {
  if (pacing == WritePacing::Now) return true;
  const auto it = FailingTargets().find(target);
  if (it == FailingTargets().end() || it->second.skip == 0) return true;
  --it->second.skip;
  return false;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, size_t maxBytes) {
  // O_NONBLOCK: opening a FIFO for reading must not wait for a writer; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> out;
  if (::fstat(fd, &info) != 0) {
    Log::Warning("Files", "cannot read " + path.string() + ": " + std::strerror(errno));
  } else if (!S_ISREG(info.st_mode)) {
    Log::Warning("Files", "refused " + path.string() + ": not a regular file");
  } else if (static_cast<uint64_t>(info.st_size) > maxBytes) {
    Log::Warning("Files", "refused " + path.string() + ": " + std::to_string(info.st_size) + " bytes, more than the " +
                 std::to_string(maxBytes) + " allowed");
  } else {
    // One byte more than the file holds: the read that finds the end needs no room of its own,
    // so a file that keeps its size is read into one buffer that never grows.
    std::string bytes(static_cast<size_t>(info.st_size) + 1, '\0');
    size_t done = 0;
    bool ok = true;
    // The size may change under us: read to the end, never past the cap.
    while (ok) {
      if (done == bytes.size()) {
        if (bytes.size() > maxBytes) break;
        bytes.resize(std::min(maxBytes + 1, std::max<size_t>(bytes.size() * 2, 4096)));
      }
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        ok = false;
      } else if (n == 0) {
        break;
      } else {
        done += static_cast<size_t>(n);
      }
    }
    if (!ok) {
      Log::Warning("Files", "cannot read " + path.string() + ": " + std::strerror(errno));
    } else if (done > maxBytes) {
      Log::Warning("Files", "refused " + path.string() + ": grew past the " + std::to_string(maxBytes) +
                   " bytes allowed");
    } else {
      bytes.resize(done);
      out = std::move(bytes);
    }
  }
  ::close(fd);
  return out;
}

std::optional<std::filesystem::path> KeepDamagedCopy(const std::filesystem::path& file, std::string_view bytes) {
  auto copy = std::filesystem::path(file.string() + ".damaged");
  std::error_code ec;
  // The same damage found again at the next start is already kept.
  for (int n = 2; std::filesystem::exists(copy, ec) && n < 1000; ++n) {
    if (ReadWholeFile(copy) == bytes) return copy;
    copy = std::filesystem::path(file.string() + ".damaged." + std::to_string(n));
  }
  if (!WriteFileDurably(copy, bytes)) return std::nullopt;
  return copy;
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
