/*
 * Computes CRC-32 over buffers, streams and blocks through one shared register update. Update
 * picks the route by length and processor: carry-less multiplication for the bulk of long input,
 * eight-byte table steps on little-endian machines, single bytes for the tail. Each route takes
 * and returns the same raw register, so they can follow one another on one input. The all-ones
 * start and the final complement are applied outside Update, by the static functions or by the
 * instance's field and Crc32Result.
 */
#include "framework/CRC32.h"

#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SN_CRC32_CLMUL 1
#endif

namespace com::lumora::stagehand {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

// Table 0 is the classic byte table; table k advances a byte that sits k positions further
// back, which lets the bulk loop consume eight bytes per step.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables MakeTables() {
  CrcTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (c >> 1) ^ kPolynomial : c >> 1;
    t[0][i] = c;
  }
  // Each entry is the same entry of the previous table pushed through one more zero byte, so the
  // tables must be filled in order.
  for (size_t k = 1; k < t.size(); ++k)
    for (size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
  return t;
}

// Computed at compile time, so it is ready before any static initializer runs.
constexpr CrcTables kTables = MakeTables();

uint32_t UpdateBytewise(uint32_t crc, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) crc = kTables[0][(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
  return crc;
}

uint32_t UpdateSlicing8(uint32_t crc, const uint8_t* p, size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    while (n >= 8) {
      uint64_t v;
      std::memcpy(&v, p, sizeof v);
      // The register is 32 bits wide, so it mixes into the first four bytes only. The low byte of
      // v is the first in memory, with seven more after it, hence table 7 for it below.
      v ^= crc;
      crc = kTables[7][v & 0xFF] ^ kTables[6][(v >> 8) & 0xFF] ^ kTables[5][(v >> 16) & 0xFF] ^
            kTables[4][(v >> 24) & 0xFF] ^ kTables[3][(v >> 32) & 0xFF] ^
            kTables[2][(v >> 40) & 0xFF] ^ kTables[1][(v >> 48) & 0xFF] ^ kTables[0][v >> 56];
      p += 8;
      n -= 8;
    }
  }
  return UpdateBytewise(crc, p, n);
}

#ifdef SN_CRC32_CLMUL
// Carry-less multiplication folding (the Intel method for reflected polynomials). Keeps four
// 128-bit lanes in flight, folds them into one, then Barrett-reduces to 32 bits.
// `n` is at least 64 and a multiple of 16; `crc` is the running register.
#define SN_CLMUL_TARGET __attribute__((target("pclmul,sse2")))

SN_CLMUL_TARGET inline __m128i Load(const uint8_t* q) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

// acc * x^k (both 64-bit halves) folded onto the next 128 bits.
SN_CLMUL_TARGET inline __m128i Fold(__m128i acc, __m128i k, __m128i next) {
  // Selector 0x00 multiplies the two low halves and 0x11 the two high ones. _mm_set_epi64x takes
  // the high half first, so the second constant of each pair goes with the low half.
  const __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
  const __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

SN_CLMUL_TARGET uint32_t UpdateClmul(uint32_t crc, const uint8_t* p, size_t n) {
  // x^(4*128+32) and x^(4*128-32) mod P, x^(128+32) and x^(128-32), x^64, P' and mu, all reflected.
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596LL, 0x0154442bd4LL);
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009eLL, 0x01751997d0LL);
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124LL);
  const __m128i poly = _mm_set_epi64x(0x01f7011641LL, 0x01db710641LL);
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);

  __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = Load(p + 16);
  __m128i x3 = Load(p + 32);
  __m128i x4 = Load(p + 48);
  p += 64;
  n -= 64;
  while (n >= 64) {
    x1 = Fold(x1, k1k2, Load(p));
    x2 = Fold(x2, k1k2, Load(p + 16));
    x3 = Fold(x3, k1k2, Load(p + 32));
    x4 = Fold(x4, k1k2, Load(p + 48));
    p += 64;
    n -= 64;
  }
  // The lanes hold consecutive 16-byte blocks with x1 the earliest, so they must be folded in this
  // order.
  x1 = Fold(x1, k3k4, x2);
  x1 = Fold(x1, k3k4, x3);
  x1 = Fold(x1, k3k4, x4);
  while (n >= 16) {
    x1 = Fold(x1, k3k4, Load(p));
    p += 16;
    n -= 16;
  }

  // 128 -> 64 bits.
  __m128i t = _mm_clmulepi64_si128(x1, k3k4, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
  t = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), t);

  // Barrett reduction to 32 bits.
  t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
  x1 = _mm_xor_si128(x1, t);
  // The reduced register is left in bits 32 to 63, hence the shift by four bytes.
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

bool HasClmul() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
  return has;
}
#endif

uint32_t Update(uint32_t crc, const uint8_t* p, size_t n) {
#ifdef SN_CRC32_CLMUL
  if (n >= 64 && HasClmul()) {
    // For 100 bytes, bulk is 96: 64 fill the lanes, 32 are folded in 16 at a time, and the last 4
    // go to the table code.
    const size_t bulk = n & ~size_t{15};
    crc = UpdateClmul(crc, p, bulk);
    p += bulk;
    n -= bulk;
  }
#endif
  return UpdateSlicing8(crc, p, n);
}

}  // namespace

uint32_t CRC32::GetCrc32(std::span<const uint8_t> bytes) {
  // An empty buffer leaves the register at all ones, so the result is 0.
  return ~Update(0xFFFFFFFFu, bytes.data(), bytes.size());
}

uint32_t CRC32::GetCrc32(std::string_view bytes) {
  return GetCrc32({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

uint32_t CRC32::ComputeCrc32(uint32_t crc, uint8_t b) { return kTables[0][(crc ^ b) & 0xFFu] ^ (crc >> 8); }

uint32_t CRC32::GetCrc32(std::istream& input) { return GetCrc32AndCopy(input, nullptr); }

uint32_t CRC32::GetCrc32AndCopy(std::istream& input, std::ostream* output) {
  std::vector<char> buffer(BUFFER_SIZE);
  while (input) {
    input.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // A short last read sets failbit but still delivers bytes, so the count decides: 10000 bytes
    // arrive as 8192 and then 1808.
    const auto got = static_cast<size_t>(input.gcount());
    if (got == 0) break;
    SlurpBlock({reinterpret_cast<const uint8_t*>(buffer.data()), got}, 0, got);
    if (output) output->write(buffer.data(), static_cast<std::streamsize>(got));
  }
  return Crc32Result();
}

void CRC32::SlurpBlock(std::span<const uint8_t> block, size_t offset, size_t count) {
  // Comparing with the room left after offset avoids a sum that could wrap: in a block of 10,
  // offset 4 and count 7 fail because 7 > 6. The throw comes before the running value or the byte
  // count changes.
  if (offset > block.size() || count > block.size() - offset)
    throw std::out_of_range("CRC32::SlurpBlock: offset " + std::to_string(offset) + " and count " +
                            std::to_string(count) + " exceed a block of " + std::to_string(block.size()));
  _runningCrc32Result = Update(_runningCrc32Result, block.data() + offset, count);
  _totalBytesRead += static_cast<int64_t>(count);
}

}  // namespace com::lumora::stagehand
