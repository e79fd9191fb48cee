#pragma once
// Event layers of the hub: each layer owns its own range of event ids.
#include <cstdint>

namespace com::lumora::stagehand {

class TEventLayer {
 public:
  enum class LayerEnum : int32_t {
    KERNEL_EVT = 0,
    UI_EVT = 1,
    AUDIO_EVT = 2,
    GAMEPLAY_EVT = 3,
    STAGEHAND_INTERNAL = 4,
  };

  // How many event ids one layer holds.
  static constexpr int32_t maxEventCount = 65536;
};

}  // namespace com::lumora::stagehand
