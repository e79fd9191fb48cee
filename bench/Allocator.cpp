// The benchmarks run with the game's own allocator settings, set before any of them starts: what
// a load costs depends on whether the memory an earlier one freed is still at hand.
#include "app/Allocator.h"

namespace {

const bool kTuned = (app::KeepFreedMemoryForReuse(), true);

}  // namespace
