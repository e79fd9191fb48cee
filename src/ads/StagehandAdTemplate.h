#pragma once
// The scene-component base of every advert provider.
#include "ads/IStagehandAdTemplate.h"
#include "engine/Component.h"

namespace com::lumora::stagehand {

class StagehandAdTemplate : public engine::Component, public IStagehandAdTemplate {
 public:
  virtual void ShowInterstitial(AdAction successCallback, AdAction failCallback) = 0;
};

}  // namespace com::lumora::stagehand
