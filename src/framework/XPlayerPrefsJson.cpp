#include "framework/XPlayerPrefsJson.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace com::lumora::stagehand {
namespace {

// Room for the longest layout, with margin: a sign and 21 digits with ".0", or "0." with up to
// five zeros and nine digits, or nine digits with "e-45".
constexpr size_t kFloatTextBytes = 64;

// Writes the float's text into `out` and returns its length. Every save formats every float of
// the store, so nothing here allocates.
size_t FormatFloatInto(char* out, float value) {
  if (std::isnan(value)) {
    std::memcpy(out, "NaN", 3);
    return 3;
  }
  if (std::isinf(value)) {
    if (value > 0) {
      std::memcpy(out, "Infinity", 8);
      return 8;
    }
    std::memcpy(out, "-Infinity", 9);
    return 9;
  }
  // The shortest digits that read back to the same float, then laid out as number-to-text does
  // in ECMAScript: plain decimals from 1e-7 up to 1e21, an exponent outside that range.
  std::array<char, 32> sci{};
  const auto [end, ec] = std::to_chars(sci.data(), sci.data() + sci.size(), value, std::chars_format::scientific);
  if (ec != std::errc{}) {
    std::memcpy(out, "0.0", 3);
    return 3;
  }
  const char* p = sci.data();
  char* o = out;
  if (*p == '-') {
    *o++ = '-';
    ++p;
  }
  std::array<char, 16> digits{};
  int k = 0;
  for (; p < end && *p != 'e'; ++p)
    if (*p != '.') digits[static_cast<size_t>(k++)] = *p;
  if (p == end) {
    std::memcpy(out, "0.0", 3);
    return 3;
  }
  int exponent = 0;
  ++p;  // the 'e'
  std::from_chars(p + (*p == '+' ? 1 : 0), end, exponent);
  const int n = exponent + 1;  // digits before the decimal point
  const auto put = [&o](const char* from, int count) {
    std::memcpy(o, from, static_cast<size_t>(count));
    o += count;
  };
  if (k <= n && n <= 21) {
    put(digits.data(), k);
    std::memset(o, '0', static_cast<size_t>(n - k));
    o += n - k;
    put(".0", 2);
  } else if (0 < n && n <= 21) {
    put(digits.data(), n);
    *o++ = '.';
    put(digits.data() + n, k - n);
  } else if (-6 < n && n <= 0) {
    put("0.", 2);
    std::memset(o, '0', static_cast<size_t>(-n));
    o += -n;
    put(digits.data(), k);
  } else {
    *o++ = digits[0];
    if (k > 1) {
      *o++ = '.';
      put(digits.data() + 1, k - 1);
    }
    put(n - 1 < 0 ? "e-" : "e+", 2);
    o = std::to_chars(o, out + kFloatTextBytes, n - 1 < 0 ? 1 - n : n - 1).ptr;
  }
  return static_cast<size_t>(o - out);
}

// The bytes a JSON string cannot take as they are, or that may start U+0085, U+2028 or U+2029.
constexpr std::array<bool, 256> kNeedsLook = [] {
  std::array<bool, 256> look{};
  for (int c = 0; c < 0x20; ++c) look[static_cast<size_t>(c)] = true;
  look['"'] = look['\\'] = look[0xC2] = look[0xE2] = true;
  return look;
}();

}  // namespace

std::string FormatXPlayerPrefsFloat(float value) {
  std::array<char, kFloatTextBytes> buffer{};
  return std::string(buffer.data(), FormatFloatInto(buffer.data(), value));
}

void AppendXPlayerPrefsFloat(std::string& out, float value) {
  std::array<char, kFloatTextBytes + 2> buffer{};
  const bool finite = std::isfinite(value);
  char* text = buffer.data() + (finite ? 0 : 1);
  size_t size = FormatFloatInto(text, value);
  if (!finite) {
    buffer[0] = '"';
    text[size] = '"';
    size += 2;
  }
  out.append(buffer.data(), size);
}

void AppendXPlayerPrefsString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  size_t plainFrom = 0;
  for (size_t i = 0; i < size; ++i) {
    const unsigned char c = bytes[i];
    if (!kNeedsLook[c]) continue;
    std::string_view escape;
    size_t width = 1;
    std::array<char, 6> unicode{};
    if (c == '"') {
      escape = "\\\"";
    } else if (c == '\\') {
      escape = "\\\\";
    } else if (c < 0x20) {
      switch (c) {
        case '\b': escape = "\\b"; break;
        case '\f': escape = "\\f"; break;
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        case '\t': escape = "\\t"; break;
        default:
          unicode = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
          escape = std::string_view(unicode.data(), unicode.size());
      }
    } else if (c == 0xC2 && i + 1 < size && bytes[i + 1] == 0x85) {
      escape = "\\u0085";
      width = 2;
    } else if (c == 0xE2 && i + 2 < size && bytes[i + 1] == 0x80 && (bytes[i + 2] == 0xA8 || bytes[i + 2] == 0xA9)) {
      escape = bytes[i + 2] == 0xA8 ? "\\u2028" : "\\u2029";
      width = 3;
    } else {
      continue;
    }
    out.append(text.data() + plainFrom, i - plainFrom);
    out += escape;
    i += width - 1;
    plainFrom = i + 1;
  }
  out.append(text.data() + plainFrom, size - plainFrom);
  out += '"';
}

}  // namespace com::lumora::stagehand
