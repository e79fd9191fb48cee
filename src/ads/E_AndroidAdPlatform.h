#pragma once
// Which advert network serves an advert kind on Android.
#include <cstdint>
#include <optional>
#include <string_view>

namespace com::lumora::stagehand {

// Values outside the named ones are kept as they are and select the stub.
enum class E_AndroidAdPlatform : int32_t {
  NONE = 0,
  SHADSDK = 1,
  GOOGLE_ADMOB = 3,
};

// "NONE", "SHADSDK" or "GOOGLE_ADMOB" (any letter case); anything else gives nothing.
std::optional<E_AndroidAdPlatform> ParseAndroidAdPlatform(std::string_view name);

}  // namespace com::lumora::stagehand
