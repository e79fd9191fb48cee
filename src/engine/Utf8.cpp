#include "engine/Utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SN_UTF8_AVX2 1
#endif

namespace engine {

size_t Utf8SequenceAt(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return length;
}

size_t FirstNonUtf8Byte(std::string_view text) {
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    // ASCII 32 or eight bytes at a time, and the three-byte letters of Chinese and Japanese text
    // without the checks their first and last blocks need.
    if (i + 32 <= n) {
      uint64_t words[4];
      std::memcpy(words, text.data() + i, 32);
      if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) == 0) {
        i += 32;
        continue;
      }
    }
    if (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) && i + 3 <= n &&
        (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) & 0xC0) == 0x80) {
      i += 3;
      continue;
    }
    const size_t length = Utf8SequenceAt(text, i);
    if (length == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

namespace {

#ifdef SN_UTF8_AVX2
// Each pair of neighbouring bytes is looked up by three nibbles (the high and low one of the first,
// the high one of the second) in tables whose bits name the ways the pair can be wrong; a bit set
// in all three lookups is an error. A pair of continuation bytes is right only as the third or
// fourth byte of a sequence, which the bytes two and three back tell.
constexpr uint8_t kTooShort = 1 << 0;   // a lead byte not followed by a continuation byte
constexpr uint8_t kTooLong = 1 << 1;    // a continuation byte after an ASCII one
constexpr uint8_t kOverlong3 = 1 << 2;  // E0 80..9F
constexpr uint8_t kTooLarge = 1 << 3;   // F4 90..BF, F5..FF
constexpr uint8_t kSurrogate = 1 << 4;  // ED A0..BF
constexpr uint8_t kOverlong2 = 1 << 5;  // C0, C1
constexpr uint8_t kTooLarge1000 = 1 << 6;  // F5..FF 80..8F
constexpr uint8_t kOverlong4 = 1 << 6;     // F0 80..8F
constexpr uint8_t kTwoConts = 1 << 7;      // two continuation bytes
constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("avx2"))) __m256i Table(const uint8_t (&t)[16]) {
  const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
  return _mm256_broadcastsi128_si256(half);
}

struct Lookups {
  __m256i byte1High, byte1Low, byte2High, incomplete, low4, thirdByte, fourthByte, highBit;
};

// Adds to `error` what is wrong in a block of 32 bytes that follows `previous`.
__attribute__((target("avx2"), always_inline)) inline void CheckBlock(const Lookups& l, __m256i input,
                                                                       __m256i& previous, __m256i& cutShort,
                                                                       __m256i& error) {
  if (_mm256_movemask_epi8(input) == 0) {
    error = _mm256_or_si256(error, cutShort);
    cutShort = _mm256_setzero_si256();
    previous = input;
    return;
  }
  const __m256i joined = _mm256_permute2x128_si256(previous, input, 0x21);
  const __m256i prev1 = _mm256_alignr_epi8(input, joined, 15);
  const __m256i prev2 = _mm256_alignr_epi8(input, joined, 14);
  const __m256i prev3 = _mm256_alignr_epi8(input, joined, 13);
  const __m256i high1 = _mm256_shuffle_epi8(l.byte1High, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), l.low4));
  const __m256i low1 = _mm256_shuffle_epi8(l.byte1Low, _mm256_and_si256(prev1, l.low4));
  const __m256i high2 = _mm256_shuffle_epi8(l.byte2High, _mm256_and_si256(_mm256_srli_epi16(input, 4), l.low4));
  const __m256i special = _mm256_and_si256(_mm256_and_si256(high1, low1), high2);
  const __m256i third = _mm256_subs_epu8(prev2, l.thirdByte);
  const __m256i fourth = _mm256_subs_epu8(prev3, l.fourthByte);
  const __m256i mustContinue = _mm256_and_si256(_mm256_or_si256(third, fourth), l.highBit);
  error = _mm256_or_si256(error, _mm256_xor_si256(mustContinue, special));
  cutShort = _mm256_subs_epu8(input, l.incomplete);
  previous = input;
}

__attribute__((target("avx2"))) bool IsUtf8Avx2(std::string_view text) {
  static constexpr uint8_t kByte1High[16] = {
      kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,  // 0_______
      kTwoConts, kTwoConts, kTwoConts, kTwoConts,                                      // 10______
      kTooShort | kOverlong2,                                                          // 1100____
      kTooShort,                                                                       // 1101____
      kTooShort | kOverlong3 | kSurrogate,                                             // 1110____
      kTooShort | kTooLarge | kTooLarge1000 | kOverlong4,                              // 1111____
  };
  static constexpr uint8_t kByte1Low[16] = {
      kCarry | kOverlong3 | kOverlong2 | kOverlong4,  // ____0000
      kCarry | kOverlong2,                            // ____0001
      kCarry,
      kCarry,
      kCarry | kTooLarge,  // ____0100
      kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000 | kSurrogate,  // ____1101
      kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000,
  };
  static constexpr uint8_t kByte2High[16] = {
      kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,  // 0_______
      kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,             // 1000____
      kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,                              // 1001____
      kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                              // 101_____
      kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
      kTooShort, kTooShort, kTooShort, kTooShort,  // 11______
  };
  // A block's last bytes that start a sequence its end cuts short: a four-byte lead in the third
  // last place, a three- or four-byte lead in the second last, any lead in the last.
  static constexpr uint8_t kIncomplete[32] = {
      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0xF0 - 1, 0xE0 - 1, 0xC0 - 1,
  };
  const __m256i byte1High = Table(kByte1High);
  const __m256i byte1Low = Table(kByte1Low);
  const __m256i byte2High = Table(kByte2High);
  const __m256i incomplete = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kIncomplete));
  const __m256i low4 = _mm256_set1_epi8(0x0F);
  const __m256i thirdByte = _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80));
  const __m256i fourthByte = _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80));
  const __m256i highBit = _mm256_set1_epi8(static_cast<char>(0x80));

  __m256i error = _mm256_setzero_si256();
  __m256i previous = _mm256_setzero_si256();
  __m256i cutShort = _mm256_setzero_si256();
  const Lookups lookups{byte1High, byte1Low, byte2High, incomplete, low4, thirdByte, fourthByte, highBit};
  const char* p = text.data();
  const size_t n = text.size();
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    CheckBlock(lookups, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)), previous, cutShort, error);
  }
  if (i < n) {
    // The rest, followed by zeros: ASCII, which ends every sequence.
    alignas(32) char last[32] = {};
    std::memcpy(last, p + i, n - i);
    CheckBlock(lookups, _mm256_load_si256(reinterpret_cast<const __m256i*>(last)), previous, cutShort, error);
  }
  error = _mm256_or_si256(error, cutShort);
  return _mm256_testz_si256(error, error) != 0;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

bool IsUtf8(std::string_view text) {
#ifdef SN_UTF8_AVX2
  if (text.size() >= 64 && HasAvx2()) return IsUtf8Avx2(text);
#endif
  return FirstNonUtf8Byte(text) == std::string_view::npos;
}

}  // namespace engine
