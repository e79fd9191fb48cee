/*
 * Turns each analytics call into a method name and a JSON object of arguments, and hands both to
 * Record. Record keeps them in memory, tells the listener and, when a log file was given, appends
 * one JSON line, moving the file aside when that line would take it past the limit. Start and Stop
 * also flip a flag, but calls are recorded whether or not it is set.
 */
#include "device/sim/SimulatedAnalyticsSdk.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/Log.h"

namespace device::sim {

namespace {
using Json = nlohmann::json;

// An absent text becomes JSON null, so its key still appears in the record and it differs from an
// empty text.
Json TextOrNull(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

Json ToJson(const com::lumora::stagehand::AnalyticsProperties& properties) {
  Json out = Json::object();
  // Each value is stored through its own C++ type, so a number stays a JSON number instead of
  // turning into text.
  for (const auto& [name, value] : properties)
    std::visit([&, &key = name](const auto& v) { out[key] = v; }, value);
  return out;
}
}  // namespace

SimulatedAnalyticsSdk::SimulatedAnalyticsSdk(std::filesystem::path callLogFile) : callLogFile_(std::move(callLogFile)) {}

void SimulatedAnalyticsSdk::Record(std::string method, Json arguments) {
  // Stored before the listener runs, so a listener that looks at Calls() already finds this call
  // as the last one. Its reference points into calls_ and holds until that list next grows or is
  // cleared.
  calls_.push_back({method, arguments});
  if (listener_) listener_(calls_.back());
  if (!callLogFile_) return;
  Json line = Json::object();
  line["call"] = method;
  // The arguments lie flat beside "call", so an argument with that very name would replace the
  // method name in the line.
  for (auto& [key, value] : arguments.items()) line[key] = value;
  // With the replace handler, text that is not valid UTF-8 gets a substitute character; the
  // default handler would throw out of the SDK call.
  const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
  std::error_code ec;
  // The size is asked from the disk once and counted in memory from then on. A file that cannot be
  // measured, such as one not made yet, counts as 0.
  if (!callLogBytes_) {
    const auto size = std::filesystem::file_size(*callLogFile_, ec);
    callLogBytes_ = ec ? 0 : size;
  }
  // With a limit of 1000, a log of 950 bytes and a line of 60, 1010 is too much, so the old log
  // moves away first. An empty log takes a line of any length, since moving it would gain nothing.
  if (*callLogBytes_ > 0 && *callLogBytes_ + text.size() > callLogLimit_) {
    std::filesystem::path older = *callLogFile_;
    older += ".1";
    std::filesystem::rename(*callLogFile_, older, ec);
    if (ec) std::filesystem::remove(*callLogFile_, ec);
    callLogBytes_ = 0;
  }
  std::ofstream out(*callLogFile_, std::ios::app | std::ios::binary);
  out << text;
  out.flush();
  if (out) *callLogBytes_ += text.size();
  // The warning comes once per object, so a folder that cannot be written does not fill the log
  // with one warning per call.
  if (!out && !reportedWriteFailure_) {
    reportedWriteFailure_ = true;
    engine::Log::Warning("SimulatedAnalyticsSdk", "cannot append to " + callLogFile_->string());
  }
}

void SimulatedAnalyticsSdk::Start(const std::optional<std::string>& appId, const std::optional<std::string>& channelId,
                                  std::string_view gameVersion, bool requestPermissions) {
  started_ = true;
  Record("start", {{"appId", TextOrNull(appId)},
                   {"channelId", TextOrNull(channelId)},
                   {"gameVersion", gameVersion},
                   {"requestPermissions", requestPermissions}});
}

void SimulatedAnalyticsSdk::Stop() {
  started_ = false;
  Record("stop", Json::object());
}

void SimulatedAnalyticsSdk::SetUser(std::string_view userId, com::lumora::stagehand::AnalyticsUserType type,
                                    com::lumora::stagehand::AnalyticsSex sex, int age, std::string_view userName) {
  Record("setUser", {{"userId", userId},
                     {"userType", static_cast<int>(type)},
                     {"sex", static_cast<int>(sex)},
                     {"age", age},
                     {"userName", userName}});
}

void SimulatedAnalyticsSdk::SetServer(std::string_view server) { Record("setServer", {{"server", server}}); }

void SimulatedAnalyticsSdk::TrackEvent(std::string_view eventName,
                                       const com::lumora::stagehand::AnalyticsProperties& properties) {
  Record("trackEvent", {{"eventName", eventName}, {"properties", ToJson(properties)}});
}

void SimulatedAnalyticsSdk::OnChargeRequest(std::string_view orderId, std::string_view product, int64_t amount,
                                            std::string_view currencyType, int64_t virtualCurrencyAmount,
                                            std::string_view paymentMethod) {
  Record("onChargeRequest", {{"orderId", orderId},
                             {"product", product},
                             {"amount", amount},
                             {"currencyType", currencyType},
                             {"virtualCurrencyAmount", virtualCurrencyAmount},
                             {"paymentMethod", paymentMethod}});
}

void SimulatedAnalyticsSdk::OnChargeSuccess(std::string_view orderId) {
  Record("onChargeSuccess", {{"orderId", orderId}});
}

void SimulatedAnalyticsSdk::OnChargeFail(std::string_view orderId, std::string_view reason) {
  Record("onChargeFail", {{"orderId", orderId}, {"reason", reason}});
}

void SimulatedAnalyticsSdk::OnChargeSuccessOnly(std::string_view orderId, std::string_view product, int64_t amount,
                                                std::string_view currencyType, int64_t virtualCurrencyAmount,
                                                std::string_view paymentMethod) {
  Record("onChargeSuccessOnly", {{"orderId", orderId},
                                 {"product", product},
                                 {"amount", amount},
                                 {"currencyType", currencyType},
                                 {"virtualCurrencyAmount", virtualCurrencyAmount},
                                 {"paymentMethod", paymentMethod}});
}

std::vector<AnalyticsCallRecord> SimulatedAnalyticsSdk::CallsOf(std::string_view method) const {
  std::vector<AnalyticsCallRecord> out;
  for (const auto& call : calls_)
    if (call.method == method) out.push_back(call);
  return out;
}

}  // namespace device::sim
