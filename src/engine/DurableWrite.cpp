#include "engine/DurableWrite.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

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

PendingDurableWrite::PendingDurableWrite(const std::filesystem::path& target, std::string_view bytes)
    : target_(target), temporary_(TemporaryPathFor(target)) {
  std::error_code ec;
  const auto dir = target.parent_path();
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  const int fd = g_fileSystem->Open(temporary_);
  if (fd < 0) {
    error_ = ErrnoText("open " + temporary_.string());
    return;
  }
  bool ok = WriteAll(fd, bytes, error_);
  if (ok && g_fileSystem->Flush(fd) != 0) {
    error_ = ErrnoText("fsync");
    ok = false;
  }
  if (g_fileSystem->Close(fd) != 0 && ok) {
    error_ = ErrnoText("close");
    ok = false;
  }
  if (!ok) std::filesystem::remove(temporary_, ec);
}

PendingDurableWrite::~PendingDurableWrite() {
  if (result_ || !error_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(temporary_, ec);
}

WriteResult PendingDurableWrite::Commit() {
  if (result_) return *result_;
  WriteResult& result = result_.emplace();
  if (error_.empty() && g_fileSystem->Rename(temporary_, target_) != 0) {
    error_ = ErrnoText("rename");
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
  }
  if (!error_.empty()) {
    result.error = error_;
    Failed(target_, error_);
    return result;
  }
  // The new file is in place; a failed directory flush only risks it surviving a power loss.
  g_fileSystem->FlushDirectory(target_.parent_path());
  result.ok = true;
  Succeeded(target_);
  return result;
}

WriteResult WriteFileDurably(const std::filesystem::path& target, std::string_view bytes) {
  return PendingDurableWrite(target, bytes).Commit();
}

PendingInPlaceWrite::PendingInPlaceWrite(const std::filesystem::path& target, std::string_view bytes)
    : target_(target) {
  fd_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd_ < 0 && errno == ENOENT) {
    std::error_code ec;
    if (const auto dir = target.parent_path(); !dir.empty()) std::filesystem::create_directories(dir, ec);
    fd_ = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    created_ = true;
  }
  if (fd_ < 0) {
    error_ = ErrnoText("open " + target.string());
    return;
  }
  // Overwritten from the start and cut to the new length; a same-length rewrite touches no
  // metadata, so the flush is of the data alone.
  if (!WriteAll(fd_, bytes, error_)) return;
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && static_cast<size_t>(info.st_size) != bytes.size() &&
      ::ftruncate(fd_, static_cast<off_t>(bytes.size())) != 0) {
    error_ = ErrnoText("ftruncate");
    return;
  }
#ifdef SYNC_FILE_RANGE_WRITE
  // Only a head start for the flush in Finish, which is what makes the bytes durable.
  ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

PendingInPlaceWrite::PendingInPlaceWrite(PendingInPlaceWrite&& other) noexcept
    : target_(std::move(other.target_)),
      fd_(std::exchange(other.fd_, -1)),
      created_(other.created_),
      error_(std::move(other.error_)),
      result_(std::move(other.result_)) {
  other.result_.emplace();  // nothing left to finish
}

PendingInPlaceWrite::~PendingInPlaceWrite() {
  if (!result_) Finish();
}

WriteResult PendingInPlaceWrite::Finish() {
  if (result_) return *result_;
  WriteResult& result = result_.emplace();
  if (fd_ >= 0) {
    if (error_.empty() && ::fdatasync(fd_) != 0) error_ = ErrnoText("fdatasync");
    if (::close(fd_) != 0 && error_.empty()) error_ = ErrnoText("close");
    fd_ = -1;
  }
  if (!error_.empty()) {
    result.error = error_;
    Failed(target_, error_);
    return result;
  }
  if (created_) SyncDirectory(target_.parent_path());
  result.ok = true;
  Succeeded(target_);
  return result;
}

WriteResult WriteFileInPlace(const std::filesystem::path& target, std::string_view bytes) {
  return PendingInPlaceWrite(target, bytes).Finish();
}

bool DurableWriteIsDue(const std::filesystem::path& target, WritePacing pacing) {
  if (pacing == WritePacing::Now) return true;
  const auto it = FailingTargets().find(target);
  if (it == FailingTargets().end() || it->second.skip == 0) return true;
  --it->second.skip;
  return false;
}

namespace {

// A buffer of megabytes (a story's scenario file) is mapped by the system in one call rather than
// a page at a time as it is first written, which costs a fault per page.
void PrepareLargeBuffer(char* data, size_t size) {
  constexpr size_t kLarge = size_t{1} << 20;
  if (size < kLarge) return;
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) / page * page;
#ifdef MADV_POPULATE_WRITE
  // Only a hint: on a system without it the pages come as they are touched.
  if (end > start) (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#endif
}

}  // namespace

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
    std::string bytes;
    bytes.reserve(static_cast<size_t>(info.st_size) + 1);
    PrepareLargeBuffer(bytes.data(), bytes.capacity());
    bytes.resize(static_cast<size_t>(info.st_size) + 1);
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
