#pragma once
// The bridge to the maker's Android advert library: calls go out through the Java bridge, and the
// library answers by calling this component's object by name.
#include <cstdint>
#include <string>
#include <string_view>

#include "ads/IStagehandAdTemplate.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace com::lumora::stagehand::plugin {

// The library's own banner positions, the same numbers as StagehandAdBannerGravity.
struct SHADBannerGravity {
  static constexpr int32_t TOP = 48;
  static constexpr int32_t BOTTOM = 87;
};

class ISHADSDKBannerCallback {
 public:
  virtual ~ISHADSDKBannerCallback() = default;
  virtual void onBannerLoaded(std::string_view text) = 0;
  virtual void onBannerShow(std::string_view text) = 0;
  virtual void onBannerClose(std::string_view text) = 0;
  virtual void onBannerError(std::string_view text) = 0;
};

class SHADSDK : public engine::Component {
  SN_COMPONENT(SHADSDK)
 public:
  // Fixed by the advert library: its bridge class, and the object it sends its callbacks to.
  static constexpr std::string_view MGR_CLASS_NAME = "com.lumora.stagehand_adsdk.SHADSDKManager";
  static constexpr std::string_view kReceiverName = "SHADSDKReceiver";

  // The bridge component, created on its own object (kept across scenes) when there is none.
  static SHADSDK* instance();

  // Each obtains the library's object anew through "GetInstance". A failed call is logged; a
  // failed show is answered as a failure to show, so that the caller is never left waiting.
  static void Initialize();
  static void ShowInterstitialAd(AdAction success, AdAction fail);
  static void ShowVideoAd(AdAction success, AdAction fail);
  static void SetBannerLayoutGravity(int32_t gravity);
  static void ShowBannerAd();
  static void HideBannerAd();
  // The listener must outlive the bridge or be replaced by nullptr first.
  static void SetBannerListener(ISHADSDKBannerCallback* listener);

  // The library's callbacks, each with its one text.
  void onShowSuccessCallback(std::string_view text);
  void onShowFailedCallback(std::string_view text);
  void onADCompleteCallback(std::string_view text);
  void onADClickCallback(std::string_view text);
  void onADCloseCallback(std::string_view text);
  void onBannerLoadedCallback(std::string_view text);
  void onBannerShowCallback(std::string_view text);
  void onBannerCloseCallback(std::string_view text);
  void onBannerErrorCallback(std::string_view text);

  bool IsInitialized() const { return m_bInitialized; }
  bool HasSuccessAction() const { return static_cast<bool>(successAction); }
  bool HasFailAction() const { return static_cast<bool>(failAction); }

  void OnCreate() override;
  void OnEnable() override;
  void OnDestroyed() override;
  bool OnMessage(std::string_view method, std::string_view argument) override;

 private:
  // Stores the pair (replacing the earlier one; it stays after use) and asks for the advert.
  static void Show(std::string_view javaMethod, AdAction success, AdAction fail);
  // False, with the error logged, when the library could not be reached.
  static bool CallLibrary(std::string_view method, std::string* error = nullptr);
  static bool CallLibrary(std::string_view method, int32_t argument, std::string* error = nullptr);

  static inline engine::Handle<SHADSDK> s_instance;

  bool m_bInitialized = false;
  AdAction successAction;
  AdAction failAction;
  ISHADSDKBannerCallback* bannerListener = nullptr;
};

}  // namespace com::lumora::stagehand::plugin
