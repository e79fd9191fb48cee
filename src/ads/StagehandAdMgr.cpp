/*
 * Picks an advert provider for each of three kinds and keeps it as a component of this object.
 * Each getter hands Choose its own configuration field and its own slot; Choose looks at the
 * platform first, then at the configuration, and falls back to the stub. Kinds that name the same
 * network share one component. The configuration is static and is loaded when a choice first needs
 * it.
 */
#include "ads/StagehandAdMgr.h"

#include "ads/StagehandAdPCStub.h"
#include "ads/StagehandAdmobAd.h"
#include "ads/StagehandSHADSDKAndroid.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace com::lumora::stagehand {

using plugin::StagehandAdPCStub;
using plugin::StagehandAdmobAd;
using plugin::StagehandSHADSDKAndroid;

void StagehandAdMgr::Init() {
  if (isInit) return;
  // Raised before the providers run, so a call made from inside a provider's Init returns at once.
  isInit = true;
  Owner().SetName(std::string(kObjectName));
  // A provider serving several kinds is initialised once per kind; providers ignore repeats.
  using Getter = StagehandAdTemplate* (StagehandAdMgr::*)();
  for (Getter kind : {&StagehandAdMgr::GetBannerPlugin, &StagehandAdMgr::GetInstPlugin, &StagehandAdMgr::GetRewardPlugin})
    if (StagehandAdTemplate* provider = (this->*kind)()) provider->Init();
}

StagehandAdTemplate* StagehandAdMgr::GetBannerPlugin() {
  return Choose(&ScriptableSHADConfig::AndroidBannerPlatform, bannerAdTemplateTemplate);
}

StagehandAdTemplate* StagehandAdMgr::GetInstPlugin() {
  return Choose(&ScriptableSHADConfig::AndroidInstPlatform, instAdTemplateTemplate);
}

StagehandAdTemplate* StagehandAdMgr::GetRewardPlugin() {
  return Choose(&ScriptableSHADConfig::AndroidVideoPlatform, rewardAdTemplate);
}

template <class T>
StagehandAdTemplate* StagehandAdMgr::ProviderComponent() {
  // Looking before adding is what makes the sharing work: if banner and reward both name
  // GOOGLE_ADMOB, the second lookup finds the first's component, with the same ids and the same
  // retry budget.
  if (T* existing = Owner().GetComponent<T>()) return existing;
  return Owner().AddComponent<T>();
}

StagehandAdTemplate* StagehandAdMgr::Choose(E_AndroidAdPlatform ScriptableSHADConfig::*selection,
                                            engine::Handle<StagehandAdTemplate>& slot) {
  const engine::AppInfo* app = GetEngine().Services().app;
  StagehandAdTemplate* provider = nullptr;
  // The editor gets the stub whatever the configuration says, and does not load it for this
  // choice.
  if (app && app->platform == engine::RuntimePlatform::Editor) {
    provider = ProviderComponent<StagehandAdPCStub>();
  } else if (const ScriptableSHADConfig* config = GetConfig(); !config) {
    engine::Log::Warning("Ad config ScriptableSHADConfig not found");
    provider = ProviderComponent<StagehandAdPCStub>();
  } else {
    switch (config->*selection) {
      case E_AndroidAdPlatform::SHADSDK:
        provider = ProviderComponent<StagehandSHADSDKAndroid>();
        break;
      case E_AndroidAdPlatform::GOOGLE_ADMOB:
        provider = ProviderComponent<StagehandAdmobAd>();
        break;
      default:
        provider = ProviderComponent<StagehandAdPCStub>();
        break;
    }
  }
  slot = engine::Handle<StagehandAdTemplate>(provider);
  return provider;
}

const ScriptableSHADConfig* StagehandAdMgr::GetConfig() {
  if (!mScriptableSHADConfig) {
    engine::Engine* engine = engine::Engine::Current();
    engine::Resources* resources = engine ? engine::Resources::Of(*engine) : nullptr;
    if (!resources) return nullptr;
    // The asset comes first because LoadConfigureJson works on the object it yields. If the asset
    // is missing the optional stays empty, and the next call tries again.
    mScriptableSHADConfig = ScriptableSHADConfig::LoadAsset(*resources);
    if (mScriptableSHADConfig) mScriptableSHADConfig->LoadConfigureJson(*resources);
  }
  return mScriptableSHADConfig ? &*mScriptableSHADConfig : nullptr;
}

// Pointers handed out by GetConfig point into this optional and end here, so callers should ask
// again rather than keep one.
void StagehandAdMgr::ResetConfig() { mScriptableSHADConfig.reset(); }

}  // namespace com::lumora::stagehand
