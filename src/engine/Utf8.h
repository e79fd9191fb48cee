#pragma once
// Checking that bytes are UTF-8 as a text file must hold it: no overlong forms, no surrogates,
// nothing past U+10FFFF, no sequence cut short.
#include <cstddef>
#include <string_view>

namespace engine {

// The length of the UTF-8 sequence at i, or 0 when the bytes there are not one.
size_t Utf8SequenceAt(std::string_view text, size_t i);

// The first byte that is not part of a well-formed sequence, or npos for valid text.
size_t FirstNonUtf8Byte(std::string_view text);

// Whether the whole text is UTF-8. Where the processor has 32-byte vectors the text is checked
// 32 bytes at a time, which keeps a file of megabytes of Chinese or Japanese text from costing
// milliseconds; otherwise, and to find where a bad text goes wrong, FirstNonUtf8Byte.
bool IsUtf8(std::string_view text);

}  // namespace engine
