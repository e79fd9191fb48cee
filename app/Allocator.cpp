#include "app/Allocator.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace app {

// A story of megabytes and each picture decoded at start-up leave blocks of a few hundred
// kilobytes behind. The allocator would give those back to the system at once and fault fresh
// pages in for the next load, page by page; kept, they are used again.
void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  (void)mallopt(M_MMAP_THRESHOLD, 32 << 20);
  (void)mallopt(M_TRIM_THRESHOLD, 64 << 20);
  (void)mallopt(M_TOP_PAD, 1 << 20);
#endif
}

}  // namespace app
