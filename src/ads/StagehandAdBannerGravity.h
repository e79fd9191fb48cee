#pragma once
// Where a banner sits on the screen; the maker's library uses the same numbers.
#include <cstdint>

namespace com::lumora::stagehand {

struct StagehandAdBannerGravity {
  static constexpr int32_t TOP = 48;
  static constexpr int32_t BOTTOM = 87;
};

}  // namespace com::lumora::stagehand
