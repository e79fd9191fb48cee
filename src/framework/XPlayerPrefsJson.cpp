#include "framework/XPlayerPrefsJson.h"

#include <array>
#include <charconv>
#include <cmath>

namespace com::lumora::stagehand {

std::string FormatXPlayerPrefsFloat(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // The shortest digits that read back to the same float, then laid out as number-to-text does
  // in ECMAScript: plain decimals from 1e-7 up to 1e21, an exponent outside that range.
  std::array<char, 64> buffer{};
  const auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
  const std::string_view sci(buffer.data(), ec == std::errc{} ? static_cast<size_t>(end - buffer.data()) : 0);
  const size_t e = sci.find('e');
  if (e == std::string_view::npos) return "0.0";
  std::string text;
  std::string_view mantissa = sci.substr(0, e);
  if (!mantissa.empty() && mantissa.front() == '-') {
    text += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits += c;
  int exponent = 0;
  const std::string_view exp = sci.substr(e + 1);
  std::from_chars(exp.data() + (exp.front() == '+' ? 1 : 0), exp.data() + exp.size(), exponent);
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // digits before the decimal point
  if (k <= n && n <= 21) {
    text += digits;
    text.append(static_cast<size_t>(n - k), '0');
    text += ".0";
  } else if (0 < n && n <= 21) {
    text += digits.substr(0, static_cast<size_t>(n));
    text += '.';
    text += digits.substr(static_cast<size_t>(n));
  } else if (-6 < n && n <= 0) {
    text += "0.";
    text.append(static_cast<size_t>(-n), '0');
    text += digits;
  } else {
    text += digits[0];
    if (k > 1) {
      text += '.';
      text += digits.substr(1);
    }
    text += n - 1 < 0 ? "e-" : "e+";
    text += std::to_string(n - 1 < 0 ? 1 - n : n - 1);
  }
  return text;
}

void AppendXPlayerPrefsFloat(std::string& out, float value) {
  if (std::isfinite(value)) {
    out += FormatXPlayerPrefsFloat(value);
  } else {
    out += '"';
    out += FormatXPlayerPrefsFloat(value);
    out += '"';
  }
}

void AppendXPlayerPrefsString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  size_t plainFrom = 0;
  const auto flush = [&](size_t upTo) {
    out.append(text.substr(plainFrom, upTo - plainFrom));
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const char* escape = nullptr;
    size_t width = 1;
    std::array<char, 7> unicode{};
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
          unicode = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF], '\0'};
          escape = unicode.data();
      }
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
      escape = "\\u0085";
      width = 2;
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      escape = static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      width = 3;
    }
    if (!escape) continue;
    flush(i);
    out += escape;
    i += width - 1;
    plainFrom = i + 1;
  }
  flush(text.size());
  out += '"';
}

}  // namespace com::lumora::stagehand
