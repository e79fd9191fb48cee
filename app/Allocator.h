#pragma once

namespace app {

// How the game's process hands memory back: called first thing in main, and by the benchmarks,
// which measure the game's own paths.
void KeepFreedMemoryForReuse();

}  // namespace app
