#include "engine/PngWriter.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine::detail {
namespace {

constexpr uint32_t kAdlerBase = 65521;

// Deflate output, bits packed from the lowest bit of each byte up.
class BitWriter {
 public:
  explicit BitWriter(std::string& out) : out_(out) {}
  void Bits(uint32_t value, int count) {
    buffer_ |= static_cast<uint64_t>(value) << filled_;
    filled_ += count;
    while (filled_ >= 8) {
      out_.push_back(static_cast<char>(buffer_ & 0xFF));
      buffer_ >>= 8;
      filled_ -= 8;
    }
  }
  // Huffman codes go out from their highest bit.
  void Code(uint32_t code, int length) {
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    Bits(reversed, length);
  }
  void Flush() {
    if (filled_ > 0) Bits(0, 8 - filled_);
  }

 private:
  std::string& out_;
  uint64_t buffer_ = 0;
  int filled_ = 0;
};

// The fixed Huffman codes of deflate.
void Literal(BitWriter& w, uint32_t symbol) {
  if (symbol < 144) w.Code(0x30 + symbol, 8);
  else if (symbol < 256) w.Code(0x190 + (symbol - 144), 9);
  else if (symbol < 280) w.Code(symbol - 256, 7);
  else w.Code(0xC0 + (symbol - 280), 8);
}

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// A copy of the byte just written, length 3 to 258.
void RepeatPrevious(BitWriter& w, uint32_t length) {
  size_t code = kLengthBase.size() - 1;
  while (kLengthBase[code] > length) --code;
  Literal(w, 257 + static_cast<uint32_t>(code));
  if (kLengthExtra[code]) w.Bits(length - kLengthBase[code], kLengthExtra[code]);
  w.Code(0, 5);  // distance 1
}

class Deflater {
 public:
  explicit Deflater(std::string& out) : w_(out) {
    w_.Bits(1, 1);  // the last block
    w_.Bits(1, 2);  // fixed codes
  }
  // count copies of the byte.
  void Run(unsigned char byte, uint32_t count) {
    if (count == 0) return;
    // Adler-32 of a run in one step: a grows by count * byte, b by count * a plus the triangle.
    const uint64_t n = count;
    b_ = static_cast<uint32_t>((b_ + n % kAdlerBase * a_ + n * (n + 1) / 2 % kAdlerBase * byte) % kAdlerBase);
    a_ = static_cast<uint32_t>((a_ + n % kAdlerBase * byte) % kAdlerBase);
    Literal(w_, byte);
    uint32_t left = count - 1;
    while (left >= 3) {
      // Never leave a tail of one or two that a copy cannot take.
      const uint32_t length = left > 258 ? (left - 258 < 3 ? left - 3 : 258) : left;
      RepeatPrevious(w_, length);
      left -= length;
    }
    for (; left > 0; --left) Literal(w_, byte);
  }
  void Bytes(const unsigned char* data, size_t size) {
    size_t i = 0;
    while (i < size) {
      size_t j = i + 1;
      while (j < size && data[j] == data[i]) ++j;
      Run(data[i], static_cast<uint32_t>(j - i));
      i = j;
    }
  }
  uint32_t Finish() {
    Literal(w_, 256);
    w_.Flush();
    return (b_ << 16) | a_;
  }

 private:
  BitWriter w_;
  uint32_t a_ = 1;
  uint32_t b_ = 0;
};

const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

uint32_t Crc32(const std::string& bytes, size_t from) {
  const auto& table = CrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < bytes.size(); ++i) c = table[(c ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void BigEndian(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  BigEndian(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.append(type, 4);
  out += data;
  BigEndian(out, Crc32(out, start));
}

}  // namespace

std::string EncodePngRgba(const unsigned char* pixels, int width, int height) {
  const size_t stride = static_cast<size_t>(width) * 4;
  std::string z;
  z.push_back(static_cast<char>(0x78));  // deflate, 32 KiB window
  z.push_back(static_cast<char>(0x01));
  Deflater deflate(z);
  std::vector<unsigned char> filtered(stride);
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = pixels + static_cast<size_t>(y) * stride;
    if (y > 0 && std::memcmp(row, row - stride, stride) == 0) {
      deflate.Run(2, 1);  // "up": every byte the same as above
      deflate.Run(0, static_cast<uint32_t>(stride));
      continue;
    }
    // "sub": the difference to the pixel on the left, so flat stretches become runs of zeros.
    std::memcpy(filtered.data(), row, 4);
    for (size_t i = 4; i < stride; ++i) filtered[i] = static_cast<unsigned char>(row[i] - row[i - 4]);
    deflate.Run(1, 1);
    deflate.Bytes(filtered.data(), stride);
  }
  BigEndian(z, deflate.Finish());

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  BigEndian(header, static_cast<uint32_t>(width));
  BigEndian(header, static_cast<uint32_t>(height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, standard filters, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

}  // namespace engine::detail
