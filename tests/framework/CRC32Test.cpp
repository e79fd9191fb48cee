/*
 * Compares the project's CRC-32 with zlib and with known values, over whole buffers, single table
 * steps, blocks and streams. The one-shot function is checked first. The running object and
 * CrcCalculatorStream are then held to the same results, since both must give one value however
 * the bytes are cut up. Random input comes from fixed seeds, so a failure can be repeated.
 */
#include "framework/CRC32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "framework/CrcCalculatorStream.h"
#include "framework/SR.h"  // together with the stream: one NotSupportedError for both

namespace {

using namespace com::lumora::stagehand;

// The size is narrowed to zlib's uInt, so a buffer has to fit that type. The inputs here stay far
// below it.
uint32_t Zlib(const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(crc32(0L, data, static_cast<uInt>(size)));
}

// std::mt19937 gives the same numbers for a seed on every platform; the low byte of each is kept.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// The iterator pair copies the full length, so zero bytes inside the data do not cut the text
// short.
std::string AsText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(CRC32Test, KnownValues) {
  EXPECT_EQ(CRC32::GetCrc32(std::string_view()), 0u);
  EXPECT_EQ(CRC32::GetCrc32(std::string_view("123456789")), 0xCBF43926u);
  EXPECT_EQ(CRC32::GetCrc32(std::string_view("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
  // The table step: entry 1 of the reflected table, and entry 0x80.
  EXPECT_EQ(CRC32::ComputeCrc32(0, 1), 0x77073096u);
  // The table index is 0x80 ^ 0 = 0x80, and the running value shifted right by 8 leaves 0, so the
  // result is the bare table entry.
  EXPECT_EQ(CRC32::ComputeCrc32(0x80, 0), 0xEDB88320u);
}

TEST(CRC32Test, MatchesZlibForEveryLengthAndAlignment) {
  // The farthest read ends at 16 + 1100 = 1116, well inside the 4160 bytes.
  const auto bytes = RandomBytes(4096 + 64, 20240601);
  // Every length up to well past the bulk paths' block sizes, at every offset within a block.
  for (size_t offset = 0; offset < 17; ++offset)
    for (size_t n = 0; n <= 1100; ++n)
      ASSERT_EQ(CRC32::GetCrc32(std::span(bytes.data() + offset, n)), Zlib(bytes.data() + offset, n))
          << "offset " << offset << " length " << n;
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    const auto buffer = RandomBytes(1 + random() % 300000, static_cast<uint32_t>(round));
    ASSERT_EQ(CRC32::GetCrc32(buffer), Zlib(buffer.data(), buffer.size())) << buffer.size();
  }
  const std::vector<uint8_t> zeros(1 << 20, 0), ones(1 << 20, 0xFF);
  EXPECT_EQ(CRC32::GetCrc32(zeros), Zlib(zeros.data(), zeros.size()));
  EXPECT_EQ(CRC32::GetCrc32(ones), Zlib(ones.data(), ones.size()));
}

TEST(CRC32Test, TheTableStepAloneGivesTheSameValue) {
  const auto bytes = RandomBytes(777, 3);
  // The step works on the raw register: it starts with all bits set and is inverted at the end.
  // GetCrc32 does both itself.
  uint32_t running = 0xFFFFFFFFu;
  for (uint8_t b : bytes) running = CRC32::ComputeCrc32(running, b);
  EXPECT_EQ(~running, Zlib(bytes.data(), bytes.size()));
}

TEST(CRC32Test, RunningValueOverBlocksAndStreams) {
  // The extra 123 bytes make the length no multiple of the buffer size, so stream reading has to
  // handle a partial last block.
  const auto bytes = RandomBytes(3 * CRC32::BUFFER_SIZE + 123, 11);
  const uint32_t expected = Zlib(bytes.data(), bytes.size());

  CRC32 blocks;
  size_t at = 0;
  // The steps add up to 5145 bytes and the call after the loop takes the rest. The data has to be
  // longer than that, or the unsigned subtraction there would wrap. The step of 0 must leave the
  // value unchanged.
  for (size_t step : {0u, 1u, 63u, 64u, 5000u, 17u}) {
    blocks.SlurpBlock(bytes, at, step);
    at += step;
  }
  blocks.SlurpBlock(bytes, at, bytes.size() - at);
  EXPECT_EQ(blocks.Crc32Result(), expected);
  EXPECT_EQ(blocks.TotalBytesRead(), static_cast<int64_t>(bytes.size()));
  EXPECT_THROW(blocks.SlurpBlock(bytes, bytes.size() - 2, 3), std::out_of_range);
  // An offset beyond the end is refused even for a count of 0, while the call above starts inside
  // and runs one byte over.
  EXPECT_THROW(blocks.SlurpBlock(bytes, bytes.size() + 1, 0), std::out_of_range);
  EXPECT_EQ(blocks.Crc32Result(), expected);  // a refused block changes nothing

  std::istringstream input(AsText(bytes));
  CRC32 streamed;
  EXPECT_EQ(streamed.GetCrc32(input), expected);

  std::istringstream again(AsText(bytes));
  std::ostringstream copy;
  CRC32 copied;
  EXPECT_EQ(copied.GetCrc32AndCopy(again, &copy), expected);
  EXPECT_EQ(copy.str(), AsText(bytes));
  EXPECT_EQ(copied.TotalBytesRead(), static_cast<int64_t>(bytes.size()));

  std::istringstream empty;
  EXPECT_EQ(CRC32().GetCrc32(empty), 0u);
}

TEST(CrcCalculatorStreamTest, ReadsCountTheBytesAndStopAtTheLength) {
  const auto bytes = RandomBytes(10000, 5);
  std::stringstream inner(AsText(bytes));
  // With a 4096-byte buffer and a limit of 6000, a full first read leaves at most 1904 bytes for
  // the next. After that Read returns 0, although the inner stream still holds 4000 bytes.
  CrcCalculatorStream limited(inner, 6000);
  EXPECT_EQ(limited.Length(), 6000);
  std::string got;
  char buffer[4096];
  while (size_t n = limited.Read(buffer, sizeof buffer)) got.append(buffer, n);
  EXPECT_EQ(got.size(), 6000u);
  EXPECT_EQ(limited.TotalBytesSlurped(), 6000);
  EXPECT_EQ(limited.Position(), 6000);
  EXPECT_EQ(limited.Crc32(), Zlib(bytes.data(), 6000));

  std::stringstream all(AsText(bytes));
  // Without a limit, the end of the inner stream is what makes Read return 0.
  CrcCalculatorStream unlimited(all);
  size_t total = 0;
  while (size_t n = unlimited.Read(buffer, sizeof buffer)) total += n;
  EXPECT_EQ(total, bytes.size());
  EXPECT_EQ(unlimited.Crc32(), Zlib(bytes.data(), bytes.size()));
}

TEST(CrcCalculatorStreamTest, WritesPassThroughAndCount) {
  std::ostringstream inner;
  CrcCalculatorStream stream(inner);
  stream.Write("1234", 4);
  stream.Write("56789", 5);
  stream.Flush();
  EXPECT_EQ(inner.str(), "123456789");
  // Two writes give the same value as "123456789" in one piece, so the running state carries over
  // between them.
  EXPECT_EQ(stream.Crc32(), 0xCBF43926u);
  EXPECT_EQ(stream.TotalBytesSlurped(), 9);
}

TEST(CrcCalculatorStreamTest, UnsupportedOperationsThrow) {
  std::stringstream inner("abc");
  CrcCalculatorStream stream(inner);
  EXPECT_FALSE(stream.CanSeek());
  // Length is the limit given at construction, so a stream made without one has none to report.
  EXPECT_THROW(stream.Length(), NotSupportedError);
  EXPECT_THROW(stream.Seek(0, std::ios::beg), NotSupportedError);
  EXPECT_THROW(stream.SetPosition(1), NotSupportedError);
  EXPECT_THROW(stream.SetLength(1), NotSupportedError);
  EXPECT_THROW(CrcCalculatorStream(inner, -1), std::invalid_argument);
  try {
    stream.Seek(0, std::ios::beg);
  } catch (const NotSupportedError& error) {
    EXPECT_STREQ(error.what(), "CrcCalculatorStream: seeking is not supported");
  }
}

}  // namespace
