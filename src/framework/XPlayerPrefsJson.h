#pragma once
// Pieces of the save store's payload writer. The payload's bytes are fixed (its CRC is compared
// between saves), so these are written by hand rather than left to a JSON library's formatting.
#include <string>
#include <string_view>

namespace com::lumora::stagehand {

// A float in the fewest digits that read back to the same 32-bit value, in plain decimals from
// 1e-7 up to 1e21 with ".0" added to whole numbers (3 -> 3.0, 1e7 -> 10000000.0), in exponent
// form outside (1e+21, 1e-45); "NaN", "Infinity" and "-Infinity" unquoted.
std::string FormatXPlayerPrefsFloat(float value);

// A float as a JSON value: a number, or the non-finite names as JSON strings.
void AppendXPlayerPrefsFloat(std::string& out, float value);

// A JSON string of valid UTF-8 text: quotes, backslashes, U+0000..U+001F, U+0085, U+2028 and
// U+2029 escaped, everything else written as it is.
void AppendXPlayerPrefsString(std::string& out, std::string_view text);

}  // namespace com::lumora::stagehand
