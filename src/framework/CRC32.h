#pragma once
// The framework's CRC-32: reflected polynomial 0xEDB88320, all-ones start, final complement,
// the same value zlib's crc32 gives.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <span>
#include <string_view>

namespace com::lumora::stagehand {

class CRC32 {
 public:
  static constexpr size_t BUFFER_SIZE = 8192;

  // CRC-32 of a whole buffer.
  static uint32_t GetCrc32(std::span<const uint8_t> bytes);
  static uint32_t GetCrc32(std::string_view bytes);

  // One table step of the byte-at-a-time form: table[(crc ^ b) & 0xFF] ^ (crc >> 8).
  static uint32_t ComputeCrc32(uint32_t crc, uint8_t b);

  // Running form: feeds every byte of the stream into this instance's value and returns
  // Crc32Result(). The copy variant also writes each block to `output` when it is not null.
  uint32_t GetCrc32(std::istream& input);
  uint32_t GetCrc32AndCopy(std::istream& input, std::ostream* output);

  // Feeds block[offset, offset + count); throws std::out_of_range when that is outside the block.
  void SlurpBlock(std::span<const uint8_t> block, size_t offset, size_t count);
  void SlurpBlock(std::string_view block) {
    SlurpBlock({reinterpret_cast<const uint8_t*>(block.data()), block.size()}, 0, block.size());
  }

  uint32_t Crc32Result() const { return ~_runningCrc32Result; }
  int64_t TotalBytesRead() const { return _totalBytesRead; }

 private:
  uint32_t _runningCrc32Result = 0xFFFFFFFFu;
  int64_t _totalBytesRead = 0;
};

}  // namespace com::lumora::stagehand
