#pragma once
// The analytics SDK of the simulated device: records every call, and can append each one as a
// JSON line to a file in the data directory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/AnalyticsSdk.h"

namespace device::sim {

struct AnalyticsCallRecord {
  std::string method;      // "start", "stop", "setUser", "setServer", "trackEvent", "onChargeRequest", ...
  nlohmann::json arguments;  // by name, as in the JSON line
};

class SimulatedAnalyticsSdk : public com::lumora::stagehand::IAnalyticsSdk {
 public:
  static constexpr std::string_view kCallLogFileName = "analytics_calls.jsonl";
  // At this size the log is moved to "<file>.1" (replacing the one before) and starts again, so
  // it keeps the newest calls and never holds more than twice this.
  static constexpr size_t kDefaultCallLogLimit = 1u << 20;

  SimulatedAnalyticsSdk() = default;
  // Every call is also appended to this file as one line {"call": ..., arguments...}.
  explicit SimulatedAnalyticsSdk(std::filesystem::path callLogFile);

  void Start(const std::optional<std::string>& appId, const std::optional<std::string>& channelId,
             std::string_view gameVersion, bool requestPermissions) override;
  void Stop() override;
  void SetUser(std::string_view userId, com::lumora::stagehand::AnalyticsUserType type,
               com::lumora::stagehand::AnalyticsSex sex, int age, std::string_view userName) override;
  void SetServer(std::string_view server) override;
  void TrackEvent(std::string_view eventName, const com::lumora::stagehand::AnalyticsProperties& properties) override;
  void OnChargeRequest(std::string_view orderId, std::string_view product, int64_t amount, std::string_view currencyType,
                       int64_t virtualCurrencyAmount, std::string_view paymentMethod) override;
  void OnChargeSuccess(std::string_view orderId) override;
  void OnChargeFail(std::string_view orderId, std::string_view reason) override;
  void OnChargeSuccessOnly(std::string_view orderId, std::string_view product, int64_t amount,
                           std::string_view currencyType, int64_t virtualCurrencyAmount,
                           std::string_view paymentMethod) override;

  const std::vector<AnalyticsCallRecord>& Calls() const { return calls_; }
  std::vector<AnalyticsCallRecord> CallsOf(std::string_view method) const;
  bool IsStarted() const { return started_; }
  void ClearCalls() { calls_.clear(); }
  // Called with every call as it is made (the session transcript prints them).
  void SetCallListener(std::function<void(const AnalyticsCallRecord&)> listener) { listener_ = std::move(listener); }
  const std::optional<std::filesystem::path>& CallLogFile() const { return callLogFile_; }
  void SetCallLogLimit(size_t bytes) { callLogLimit_ = bytes; }

 private:
  void Record(std::string method, nlohmann::json arguments);

  std::vector<AnalyticsCallRecord> calls_;
  bool started_ = false;
  std::optional<std::filesystem::path> callLogFile_;
  bool reportedWriteFailure_ = false;
  size_t callLogLimit_ = kDefaultCallLogLimit;
  std::optional<uint64_t> callLogBytes_;  // read from the file at the first append
  std::function<void(const AnalyticsCallRecord&)> listener_;
};

}  // namespace device::sim
