#pragma once
// What the loading benchmarks hold their subjects against: splitting the same bytes into rows
// and cells with memchr, and the file's own size for the memory they keep.
#include <malloc.h>

#include <cstring>
#include <string>

namespace bench_support {

// Rows and cells of tab-separated text, found with memchr and nothing else.
inline size_t MemchrSplit(const std::string& text) {
  size_t cells = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!eol) eol = end;
    for (const char* q = p; q < eol; ++cells) {
      const char* tab = static_cast<const char*>(std::memchr(q, '\t', static_cast<size_t>(eol - q)));
      if (!tab) break;
      q = tab + 1;
    }
    ++cells;
    p = eol + 1;
  }
  return cells;
}

// Bytes the allocator hands out now, the large blocks it maps on their own included.
inline double HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

}  // namespace bench_support
