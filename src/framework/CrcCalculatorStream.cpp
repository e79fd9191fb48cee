/*
 * Moves bytes between a caller's memory and the wrapped stream's buffer and feeds the ones that
 * really moved to a CRC32. That object's byte count doubles as the position and as the measure
 * against the length limit. The wrapped stream is held by reference and must outlive this object.
 */
#include "framework/CrcCalculatorStream.h"

#include <algorithm>
#include <string>

namespace com::lumora::stagehand {

CrcCalculatorStream::CrcCalculatorStream(std::ios& inner) : _innerStream(inner) {}

CrcCalculatorStream::CrcCalculatorStream(std::ios& inner, int64_t length) : _innerStream(inner) {
  if (length < 0) throw std::invalid_argument("CrcCalculatorStream: negative length " + std::to_string(length));
  _lengthLimit = length;
}

std::streambuf& CrcCalculatorStream::Inner() {
  std::streambuf* buffer = _innerStream.rdbuf();
  if (!buffer) throw std::logic_error("CrcCalculatorStream: the inner stream has no buffer");
  return *buffer;
}

size_t CrcCalculatorStream::Read(char* buffer, size_t count) {
  // With a limit of 100 and 90 bytes counted, a request for 20 becomes 10; at the limit it becomes
  // 0 and the inner stream is not touched.
  if (_lengthLimit) count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), *_lengthLimit - TotalBytesSlurped()));
  if (count == 0) return 0;
  const std::streamsize got = Inner().sgetn(buffer, static_cast<std::streamsize>(count));
  // sgetn on the buffer bypasses the stream's state flags, so the end shows only in the returned
  // count.
  if (got <= 0) return 0;
  const auto n = static_cast<size_t>(got);
  _crc32.SlurpBlock({reinterpret_cast<const uint8_t*>(buffer), n}, 0, n);
  return n;
}

void CrcCalculatorStream::Write(const char* buffer, size_t count) {
  if (count == 0) return;
  const std::streamsize put = Inner().sputn(buffer, static_cast<std::streamsize>(count));
  const auto n = static_cast<size_t>(std::max<std::streamsize>(put, 0));
  _crc32.SlurpBlock({reinterpret_cast<const uint8_t*>(buffer), n}, 0, n);
  if (n < count) {
    // If the inner stream has exceptions enabled for badbit, setstate itself throws
    // std::ios::failure and the error below is not reached.
    _innerStream.setstate(std::ios::badbit);
    throw std::runtime_error("CrcCalculatorStream: the inner stream took " + std::to_string(n) + " of " +
                             std::to_string(count) + " bytes");
  }
}

void CrcCalculatorStream::Flush() {
  if (Inner().pubsync() != 0) _innerStream.setstate(std::ios::badbit);
}

int64_t CrcCalculatorStream::Length() const {
  if (!_lengthLimit) throw NotSupportedError("CrcCalculatorStream: Length is known only when given");
  return *_lengthLimit;
}

void CrcCalculatorStream::SetPosition(int64_t) {
  throw NotSupportedError("CrcCalculatorStream: setting the position is not supported");
}

void CrcCalculatorStream::Seek(int64_t, std::ios::seekdir) {
  throw NotSupportedError("CrcCalculatorStream: seeking is not supported");
}

void CrcCalculatorStream::SetLength(int64_t) {
  throw NotSupportedError("CrcCalculatorStream: setting the length is not supported");
}

}  // namespace com::lumora::stagehand
