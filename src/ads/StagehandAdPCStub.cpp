/*
 * Logs its initialisation and answers both show calls by running the success action, if there is
 * one, before they return; the fail action is never run.
 */
#include "ads/StagehandAdPCStub.h"

#include "engine/Log.h"

namespace com::lumora::stagehand::plugin {

void StagehandAdPCStub::Init() { engine::Log::Warning("[StagehandAdPCStub::Init] Init StagehandAdPCStub"); }

void StagehandAdPCStub::ShowRewardAd(AdAction successCallback, AdAction) {
  if (successCallback) successCallback();
}

void StagehandAdPCStub::ShowInterstitial(AdAction successCallback, AdAction) {
  if (successCallback) successCallback();
}

}  // namespace com::lumora::stagehand::plugin
