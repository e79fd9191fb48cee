/*
 * Repairs and case-folds UTF-8 text, with one strict decoder behind both jobs. Each function walks
 * its input sequence by sequence and advances by the length the decoder reports, which is at least
 * one even for bad bytes, so the loops always end. They differ in what they do with malformed
 * bytes: folding copies them unchanged, repairing replaces them with U+FFFD.
 */
#include "framework/XPlayerPrefsValues.h"

namespace com::lumora::stagehand {
namespace {

struct Decoded {
  char32_t codePoint = 0;
  size_t length = 1;  // bytes consumed; for an invalid sequence, its maximal invalid prefix
  bool valid = false;
};

// One UTF-8 sequence at text[i], with the well-formedness table of the Unicode standard
// (no overlongs, no surrogates, nothing above U+10FFFF).
Decoded DecodeAt(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return {b0, 1, true};
  size_t need = 0;
  char32_t cp = 0;
  // Narrower limits for the first continuation byte only. They are what shuts out overlong forms
  // (after E0 and F0), surrogates (after ED) and values above U+10FFFF (after F4).
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0Fu;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07u;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {};
  }
  size_t k = 1;
  for (; k <= need; ++k) {
    if (i + k >= text.size()) return {0, k, false};
    const unsigned char b = byte(i + k);
    const unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    // Reports the bytes accepted so far and leaves the offending one for the next call: E2 82
    // followed by 'A' has length 2, and the 'A' survives.
    if (b < min || b > max) return {0, k, false};
    cp = (cp << 6) | (b & 0x3Fu);
  }
  return {cp, k, true};
}

// Does no checking, so cp must be a valid code point. U+03A3 gives CE A3.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Letters of a pair block where the even code point is the capital.
bool InEvenUpperPairs(char32_t c) {
  return (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177) ||
         (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF);
}

// Letters of a pair block where the odd code point is the capital.
bool InOddUpperPairs(char32_t c) { return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E); }

// Maps one code point to one, independent of locale, for the ranges listed; others come back
// unchanged, such as U+00DF, which has no single-letter capital here.
char32_t ToUpper(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
  if (c == 0xB5) return 0x39C;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (InEvenUpperPairs(c)) return c & ~char32_t{1};
  if (InOddUpperPairs(c)) return (c & 1u) ? c : c - 1;
  // Final sigma joins the ordinary sigma, whose capital is also U+03A3.
  if (c == 0x3C2) return 0x3A3;
  if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) return c - 0x20;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
  return c;
}

}  // namespace

std::string FoldKeyCase(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (size_t i = 0; i < key.size();) {
    const unsigned char b = static_cast<unsigned char>(key[i]);
    if (b < 0x80) {
      // Must agree with ToUpper's ASCII rule, which this shortcut bypasses.
      out += static_cast<char>((b >= 'a' && b <= 'z') ? b - 0x20 : b);
      ++i;
      continue;
    }
    const Decoded d = DecodeAt(key, i);
    if (d.valid)
      AppendUtf8(out, ToUpper(d.codePoint));
    else
      out.append(key.substr(i, d.length));
    i += d.length;
  }
  return out;
}

// The output is always valid, so a second pass changes nothing. changed may be null; otherwise it
// is reset first and set only if a replacement was made.
std::string ToValidUtf8(std::string_view text, bool* changed) {
  if (changed) *changed = false;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Decoded d = DecodeAt(text, i);
    if (d.valid) {
      out.append(text.substr(i, d.length));
    } else {
      out += "\xEF\xBF\xBD";
      if (changed) *changed = true;
    }
    i += d.length;
  }
  return out;
}

}  // namespace com::lumora::stagehand
