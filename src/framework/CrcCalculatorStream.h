#pragma once
// A pass-through stream that counts the CRC-32 of every byte read from or written to the
// stream it wraps. It cannot seek; with a length it reads at most that many bytes.
#include <cstddef>
#include <cstdint>
#include <ios>
#include <optional>
#include <stdexcept>

#include "framework/CRC32.h"
#include "framework/SR.h"  // NotSupportedError, raised by the operations a stream does not offer

namespace com::lumora::stagehand {

class CrcCalculatorStream {
 public:
  explicit CrcCalculatorStream(std::ios& inner);
  // Throws std::invalid_argument for a negative length.
  CrcCalculatorStream(std::ios& inner, int64_t length);

  // Up to count bytes (fewer at the end of the inner stream or of the length); returns how many.
  size_t Read(char* buffer, size_t count);
  // Throws std::runtime_error when the inner stream takes fewer bytes; those it took are counted.
  void Write(const char* buffer, size_t count);
  void Flush();

  uint32_t Crc32() const { return _crc32.Crc32Result(); }
  int64_t TotalBytesSlurped() const { return _crc32.TotalBytesRead(); }

  bool CanSeek() const { return false; }
  int64_t Length() const;  // NotSupportedError without a length
  int64_t Position() const { return TotalBytesSlurped(); }
  [[noreturn]] void SetPosition(int64_t position);
  [[noreturn]] void Seek(int64_t offset, std::ios::seekdir origin);
  [[noreturn]] void SetLength(int64_t length);

 private:
  std::streambuf& Inner();

  std::ios& _innerStream;
  std::optional<int64_t> _lengthLimit;
  CRC32 _crc32;
};

}  // namespace com::lumora::stagehand
