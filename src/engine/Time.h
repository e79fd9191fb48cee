#pragma once
#include <cstdint>

namespace engine {

// Frame time: game time is scaled and stops at scale 0; unscaled time always runs.
struct FrameTime {
  double time = 0.0;
  double unscaledTime = 0.0;
  double deltaTime = 0.0;
  double unscaledDeltaTime = 0.0;
  double timeScale = 1.0;
  int64_t frameCount = 0;
};

enum class TimeKind { Game, Unscaled };

}  // namespace engine
