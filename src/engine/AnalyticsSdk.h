#pragma once
// The analytics SDK the trackers report to. Declared down here because the device layer
// implements it (the device's SDK, or the simulation on this machine); the world installs it and
// the system never names the implementation.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/Provider.h"

namespace com::lumora::stagehand {

enum class AnalyticsUserType : int { Anonymous = 0, Registered = 1 };
// The SDK's own order; the trackers send its first value.
enum class AnalyticsSex : int { Male = 0, Female = 1, Unknown = 2 };

using AnalyticsValue = std::variant<bool, int64_t, double, std::string>;
using AnalyticsProperties = std::map<std::string, AnalyticsValue, std::less<>>;

class IAnalyticsSdk {
 public:
  virtual ~IAnalyticsSdk() = default;

  // Absent ids come from a configuration that lacks them.
  virtual void Start(const std::optional<std::string>& appId, const std::optional<std::string>& channelId,
                     std::string_view gameVersion, bool requestPermissions) = 0;
  virtual void Stop() = 0;
  virtual void SetUser(std::string_view userId, AnalyticsUserType type, AnalyticsSex sex, int age,
                       std::string_view userName) = 0;
  virtual void SetServer(std::string_view server) = 0;
  virtual void TrackEvent(std::string_view eventName, const AnalyticsProperties& properties) = 0;

  // Amounts are in hundredths of the currency.
  virtual void OnChargeRequest(std::string_view orderId, std::string_view product, int64_t amount,
                               std::string_view currencyType, int64_t virtualCurrencyAmount,
                               std::string_view paymentMethod) = 0;
  virtual void OnChargeSuccess(std::string_view orderId) = 0;
  virtual void OnChargeFail(std::string_view orderId, std::string_view reason) = 0;
  virtual void OnChargeSuccessOnly(std::string_view orderId, std::string_view product, int64_t amount,
                                   std::string_view currencyType, int64_t virtualCurrencyAmount,
                                   std::string_view paymentMethod) = 0;
};

// Where the trackers find the SDK; the world installs it before the framework starts and takes
// it away before the SDK goes.
using AnalyticsSdkProvider = engine::Provider<IAnalyticsSdk>;

}  // namespace com::lumora::stagehand
