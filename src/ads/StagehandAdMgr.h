#pragma once
// Chooses, per advert kind, the provider that serves it on the running platform, creates and
// initialises the providers, and hands them out.
#include <optional>

#include "ads/ScriptableSHADConfig.h"
#include "ads/StagehandAdTemplate.h"
#include "engine/Object.h"
#include "framework/Singleton.h"

namespace com::lumora::stagehand {

class StagehandAdMgr : public SingletonComponent<StagehandAdMgr> {
  SN_COMPONENT(StagehandAdMgr)
 public:
  // The name the maker's advert library addresses this object by.
  static constexpr std::string_view kObjectName = "StagehandAdMgr";

  // Once: names the object and initialises the provider of each kind.
  void Init();
  // The provider of that kind, a component of this object; the same one on every call.
  StagehandAdTemplate* GetBannerPlugin();
  StagehandAdTemplate* GetInstPlugin();
  StagehandAdTemplate* GetRewardPlugin();

  // The configuration, loaded on first use (and tried again while it is missing).
  static const ScriptableSHADConfig* GetConfig();
  // Drops the loaded configuration, so that the next choice reads the content folder again.
  static void ResetConfig();

  bool IsInit() const { return isInit; }

 private:
  StagehandAdTemplate* Choose(E_AndroidAdPlatform ScriptableSHADConfig::*selection,
                              engine::Handle<StagehandAdTemplate>& slot);
  template <class T>
  StagehandAdTemplate* ProviderComponent();

  engine::Handle<StagehandAdTemplate> bannerAdTemplateTemplate;
  engine::Handle<StagehandAdTemplate> instAdTemplateTemplate;
  engine::Handle<StagehandAdTemplate> rewardAdTemplate;
  bool isInit = false;

  static inline std::optional<ScriptableSHADConfig> mScriptableSHADConfig;
};

}  // namespace com::lumora::stagehand
