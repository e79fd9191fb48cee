#pragma once
// The analytics tracker contract; every operation does nothing unless a tracker says otherwise.
#include <string>
#include <string_view>

#include "engine/Component.h"

namespace com::lumora::stagehand {

class StagehandTrackerTemplate : public engine::Component {
  SN_COMPONENT(StagehandTrackerTemplate)
 public:
  virtual void Init() {}
  // The distribution channel id; empty when the configuration has none.
  virtual std::string GetChannelID() { return "tidal8"; }
  virtual void SetChargeRecordEnabled(bool /*enabled*/) {}
  virtual void RecordUser() {}
  virtual void RecordServer(std::string_view /*serverName*/) {}
  virtual void OnRecordPurchaseRequest(std::string_view /*orderId*/, std::string_view /*productId*/, float /*price*/,
                                       std::string_view /*currencyType*/, std::string_view /*paymentMethod*/) {}
  virtual void OnRecordPurchaseSuccess(std::string_view /*orderId*/, std::string_view /*productId*/) {}
  virtual void OnRecordPurchaseFail(std::string_view /*orderId*/, std::string_view /*productId*/) {}
  virtual void OnRecordPurchaseSuccessOnly(std::string_view /*orderId*/, std::string_view /*productId*/,
                                           float /*price*/, std::string_view /*currencyType*/,
                                           std::string_view /*paymentMethod*/) {}
};

}  // namespace com::lumora::stagehand
