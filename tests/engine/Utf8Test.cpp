/*
 * Checks the UTF-8 validator against a plain decoder that works one code point at a time. The
 * first test places a table of valid and broken sequences at many offsets, after confirming that
 * the decoder itself judges each one as the table says. The second lets both judge thousands of
 * random texts, most with one byte overwritten. In both, FirstNonUtf8Byte must report npos exactly
 * when the text is valid.
 */
#include "engine/Utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace engine {
namespace {

// Decodes code point by code point, as the definition reads.
bool IsUtf8ByDecoding(std::string_view s) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and the
  // comparisons below would go wrong.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  for (size_t i = 0; i < s.size();) {
    const unsigned c = byte(i);
    size_t length = 0;
    uint32_t point = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xE0) == 0xC0) {
      length = 2, point = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, point = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, point = c & 0x07;
    } else {
      // Continuation bytes in the lead position, 0x80 to 0xBF, end up here, as do 0xF8 to 0xFF.
      return false;
    }
    // Must come before the loop, which reads up to byte i + length - 1.
    if (i + length > s.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E4 B8 AD goes from 0x4 to 0x138 to 0x4E2D.
      point = point << 6 | (byte(i + k) & 0x3F);
    }
    // The smallest point that needs each length, indexed by length; entries 0 and 1 are not used.
    // C1 BF decodes to 0x7F, below 0x80, and so is refused as overlong.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Does not check its input: a surrogate would be encoded into invalid bytes, so callers must keep
// them out. As an example, 0x4E2D becomes E4 B8 AD.
std::string Encode(uint32_t point) {
  std::string out;
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | point >> 6);
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | point >> 12);
    out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | point >> 18);
    out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
  return out;
}

// Every sequence at every place of two 32-byte blocks and at the very end of the text, amid ASCII
// and amid Chinese, so that it meets each block edge.
TEST(Utf8Test, EachFormIsJudgedAsItsDefinitionSaysWhereverItStands) {
  const struct {
    const char* bytes;
    bool valid;
  } cases[] = {
      {"a", true},
      {"\xC3\xA9", true},
      {"\xE4\xB8\xAD", true},
      {"\xE0\xA0\x80", true},
      {"\xED\x9F\xBF", true},
      {"\xEE\x80\x80", true},
      {"\xEF\xBF\xBF", true},
      {"\xF0\x90\x80\x80", true},
      {"\xF4\x8F\xBF\xBF", true},
      {"\xC0\x80", false},          // overlong
      {"\xC1\xBF", false},          // overlong
      {"\xE0\x9F\xBF", false},      // overlong
      {"\xF0\x8F\xBF\xBF", false},  // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xED\xBF\xBF", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xFF", false},
      {"\x80", false},  // a continuation byte alone
      {"\xC3", false},  // cut short
      {"\xE4\xB8", false},
      {"\xF0\x90\x80", false},
      {"\xE4\x41\x80", false},
      {"\xE4\xB8\xAD\x80", false},  // one continuation byte too many
  };
  // Both fillers are 96 bytes, the Chinese one being 16 repeats of 6, so every offset up to 70
  // lies inside them.
  const std::string fillers[] = {std::string(96, 'x'), [] {
                                   std::string chinese;
                                   while (chinese.size() < 96) chinese += "中文";
                                   return chinese;
                                 }()};
  for (const auto& c : cases) {
    const std::string bytes = c.bytes;
    ASSERT_EQ(IsUtf8ByDecoding(bytes), c.valid) << "the reference itself";
    for (const std::string& filler : fillers) {
      for (size_t at = 0; at <= 70; ++at) {
        // Cut the filler where a letter ends, so the filler alone stays valid.
        size_t cut = at;
        while (cut > 0 && (static_cast<unsigned char>(filler[cut]) & 0xC0) == 0x80) --cut;
        // Moving back to a letter's start turns offset 70 in the Chinese filler into 69. The
        // sequence is then tried as the last thing in the text and with a whole filler behind it.
        for (const bool atEnd : {false, true}) {
          const std::string text = filler.substr(0, cut) + bytes + (atEnd ? "" : filler);
          SCOPED_TRACE(testing::Message() << "bytes of case " << &c - cases << " at " << cut
                                          << (atEnd ? " at the end" : ""));
          EXPECT_EQ(IsUtf8(text), c.valid);
          EXPECT_EQ(FirstNonUtf8Byte(text) == std::string_view::npos, c.valid);
          if (!c.valid) {
            // Everything before cut is valid, so the reported byte cannot lie earlier. Which byte
            // of the broken sequence is reported is left open.
            EXPECT_GE(FirstNonUtf8Byte(text), cut);
          }
        }
      }
    }
  }
}

TEST(Utf8Test, RandomTextsAgreeWithDecoding) {
  // A fixed seed, so a failing text comes up again on the next run.
  std::mt19937 random(20261225);
  const uint32_t points[] = {0x41, 0x7F, 0x80, 0x7FF, 0x800, 0x4E2D, 0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x10FFFF};
  int invalid = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t letters = random() % 120;
    for (size_t k = 0; k < letters; ++k) {
      switch (random() % 4) {
        case 0: text += static_cast<char>('a' + random() % 26); break;
        case 1: text += Encode(points[random() % std::size(points)]); break;
        // Points 0x4E00 to 0x9DFF, all three bytes long and below the surrogates.
        case 2: text += Encode(0x4E00 + random() % 0x5000); break;
        default:  // any point; clearing 0x800 takes every surrogate out of their range
          // For example, 0xDFFF becomes 0xD7FF, the last point before the surrogates.
          text += Encode(static_cast<uint32_t>(random() % 0x110000) & ~0x800u);
          break;
      }
    }
    // Most texts get one damaged byte.
    if (!text.empty() && random() % 4 != 0) text[random() % text.size()] = static_cast<char>(random() % 256);
    // The damage may leave a text valid, such as one ASCII letter over another, so the reference
    // decides and not the fact that a byte was replaced.
    const bool expected = IsUtf8ByDecoding(text);
    invalid += !expected;
    ASSERT_EQ(IsUtf8(text), expected) << testing::PrintToString(text);
    ASSERT_EQ(FirstNonUtf8Byte(text) == std::string_view::npos, expected) << testing::PrintToString(text);
  }
  // Without this, a generator that made only valid texts would let the test pass while checking
  // nothing about rejection.
  EXPECT_GT(invalid, 500) << "the damage makes many texts invalid";
}

}  // namespace
}  // namespace engine
