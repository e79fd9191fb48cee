// The UTF-8 check: the 32-byte vector path and the byte-by-byte one must agree on every text.
#include <cstdio>

#include "engine/Utf8.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  const size_t bad = engine::FirstNonUtf8Byte(text);
  if (engine::IsUtf8(text) != (bad == std::string_view::npos)) {
    std::fprintf(stderr, "the two checks disagree on %zu bytes (first bad byte %zu)\n", size, bad);
    __builtin_trap();
  }
  return 0;
}
