#pragma once
// The analytics tracker of the Android device: starts the SDK with the ids of "TapdbConf.json"
// and names the user and the server.
#include <optional>
#include <string>
#include <string_view>

#include "services/QTapdbConfig.h"
#include "services/StagehandTrackerTemplate.h"

namespace com::lumora::stagehand {

class IAnalyticsSdk;

class StagehandTrackerTapDB : public StagehandTrackerTemplate {
  SN_COMPONENT(StagehandTrackerTapDB)
 public:
  void Init() override;
  // "tidal8" until the configuration is read (and anywhere but on an Android device).
  std::string GetChannelID() override;
  void SetChargeRecordEnabled(bool enabled) override { enableChargeRecord = enabled; }
  void RecordUser() override;
  void RecordServer(std::string_view serverName) override;
  void OnRecordPurchaseRequest(std::string_view orderId, std::string_view productId, float price,
                               std::string_view currencyType, std::string_view paymentMethod) override;
  void OnRecordPurchaseSuccess(std::string_view orderId, std::string_view productId) override;
  void OnRecordPurchaseFail(std::string_view orderId, std::string_view productId) override;
  void OnRecordPurchaseSuccessOnly(std::string_view orderId, std::string_view productId, float price,
                                   std::string_view currencyType, std::string_view paymentMethod) override;

  bool IsInitialized() const { return m_bInitialized; }
  bool ChargeRecordEnabled() const { return enableChargeRecord; }
  const std::optional<QTapdbConfig>& Config() const { return mConfig; }

  void OnStart() override;
  void OnDestroyed() override;

 private:
  void InitAndroid();
  bool OnAndroidDevice() const;
  bool RecordsCharges() const;

  bool m_bInitialized = false;
  bool enableChargeRecord = true;
  std::optional<QTapdbConfig> mConfig;
};

// Hundredths of the currency, rounded: 9.99 gives 999.
int64_t ChargeAmountOf(float price);

}  // namespace com::lumora::stagehand
