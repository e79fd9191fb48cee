#pragma once
// Told about a provider's banner; nothing in the game installs one.
#include <string_view>

namespace com::lumora::stagehand {

class IStagehandAdBannerListener {
 public:
  virtual ~IStagehandAdBannerListener() = default;
  virtual void OnBannerLoaded(std::string_view network) = 0;
  virtual void OnBannerFailed(std::string_view message) = 0;
  virtual void OnBannerClosed(std::string_view network) = 0;
  virtual void OnBannerClicked(std::string_view network) = 0;
};

}  // namespace com::lumora::stagehand
