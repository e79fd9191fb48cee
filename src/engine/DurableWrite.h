#pragma once
// The one way the project writes files: a temporary file beside the target, flushed to disk,
// renamed over the target, then the directory flushed. A failed write leaves the old file as it was.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct WriteResult {
  bool ok = false;
  std::string error;  // empty when ok
  explicit operator bool() const { return ok; }
};

// Logs an error line naming the file when the write fails; while writes to that target keep
// failing the later failures are quiet, and the first success after them is logged.
WriteResult WriteFileDurably(const std::filesystem::path& target, std::string_view bytes);

// Overwrites the file where it stands and flushes its data to disk (and, when it was new, its
// directory): no temporary and no rename, so about half the cost of WriteFileDurably, but a crash
// can leave the file torn; callers keep a second copy and a checksum. Logs failures as above.
WriteResult WriteFileInPlace(const std::filesystem::path& target, std::string_view bytes);

// The two writes above in two steps each, so that a caller writing two files flushes one while
// the other's bytes are on their way to the disk: the flushes follow each other instead of the
// disk writing each file only when its flush asks for it.

// A durable write whose rename waits: constructed, the temporary is written and flushed; Commit
// renames it over the target and flushes the directory. One never committed leaves the target
// as it was and removes its temporary.
class PendingDurableWrite {
 public:
  PendingDurableWrite(const std::filesystem::path& target, std::string_view bytes);
  ~PendingDurableWrite();
  PendingDurableWrite(const PendingDurableWrite&) = delete;
  PendingDurableWrite& operator=(const PendingDurableWrite&) = delete;

  // The write's result, logged as WriteFileDurably logs it; a second call repeats the first one's.
  WriteResult Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::string error_;  // of the first half; empty when the temporary is whole on the disk
  std::optional<WriteResult> result_;
};

// A write in place whose flush waits: constructed, the bytes are written and the disk is asked to
// start writing them; Finish flushes them. The destructor finishes one that was not.
class PendingInPlaceWrite {
 public:
  PendingInPlaceWrite(const std::filesystem::path& target, std::string_view bytes);
  ~PendingInPlaceWrite();
  PendingInPlaceWrite(PendingInPlaceWrite&& other) noexcept;
  PendingInPlaceWrite& operator=(PendingInPlaceWrite&&) = delete;
  PendingInPlaceWrite(const PendingInPlaceWrite&) = delete;
  PendingInPlaceWrite& operator=(const PendingInPlaceWrite&) = delete;

  // False as soon as the first half failed (Finish then reports why).
  bool Started() const { return error_.empty(); }
  // The write's result, logged as WriteFileInPlace logs it; a second call repeats the first one's.
  WriteResult Finish();

 private:
  std::filesystem::path target_;
  int fd_ = -1;
  bool created_ = false;
  std::string error_;
  std::optional<WriteResult> result_;
};

// A write tried again every frame (the automatic save, the system parameters) is paced while it
// fails: Paced asks whether this frame's attempt should run. After the n-th failure in a row the
// next 2^n asks (at most 512, about eight seconds) answer false; Now always answers true, for the
// writes on pause and quit.
enum class WritePacing { Now, Paced };
bool DurableWriteIsDue(const std::filesystem::path& target, WritePacing pacing);

// Caps on what one read takes in: the game's own files and content texts, and pictures.
inline constexpr size_t kMaxTextFileBytes = 16u << 20;
inline constexpr size_t kMaxImageFileBytes = 64u << 20;

// Whole file contents, or nothing when it cannot be read. A file that is not a regular file (a
// FIFO, a device, a folder; links are followed) or is larger than maxBytes is refused with a
// warning line; a missing file is not logged.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, size_t maxBytes = kMaxTextFileBytes);

// Keeps the bytes of a damaged file beside it as "<file>.damaged" (".damaged.2", ... when an
// earlier copy is there: one damage never replaces the copy of another; a copy of the same bytes
// is not made twice), so that writing over the file loses nothing. The copy's path, or nothing
// (logged) when it could not be written.
std::optional<std::filesystem::path> KeepDamagedCopy(const std::filesystem::path& file, std::string_view bytes);

// The temporary name used beside a target; a left-over one is never read.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target);

// Removes temporaries left in a directory by a crash; returns how many were removed.
size_t RemoveStaleTemporaries(const std::filesystem::path& directory);

// Test seam: when set, the write of the temporary file fails after this many bytes.
void SetDurableWriteFaultAfterBytes(std::optional<size_t> bytes);

// The file-system calls a durable write makes, in this order: open the temporary, write (maybe
// several times), flush, close, rename over the target, flush the directory. Each returns 0 or
// -1 with errno set (write: the bytes written). Tests put failures and crashes between them.
class DurableFileSystem {
 public:
  virtual ~DurableFileSystem() = default;
  virtual int Open(const std::filesystem::path& temporary);
  virtual long Write(int fd, const char* bytes, size_t size);
  virtual int Flush(int fd);
  virtual int Close(int fd);
  virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to);
  virtual int FlushDirectory(const std::filesystem::path& directory);
  // Told the target of every write that succeeded, durable or in place.
  virtual void Written(const std::filesystem::path& /*target*/) {}
};

// Every durable write goes through this one while it is installed (nullptr: the real calls).
// Returns the one it replaces.
DurableFileSystem* SetDurableFileSystem(DurableFileSystem* fileSystem);

}  // namespace engine
