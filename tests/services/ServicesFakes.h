/*
 * Scripted doubles that a test wires up through public fields and reads back afterwards.
 * FakeBridge turns a class name into a FakeClass, which looks the member up by name in maps the
 * test fills; a name that was not registered throws JavaException, so an unplanned call shows up
 * as a Java error rather than as a default value. RecordingSdk keeps its calls in order, so
 * comparing one vector checks both arguments and sequence. Nothing resets itself: a test clears
 * the records between phases.
 */
#pragma once
// Small stand-ins for the device side: a Java bridge with the utility class and the activity,
// and an analytics SDK that records its calls as text.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/JavaBridge.h"
#include "engine/AnalyticsSdk.h"

namespace services_fakes {

using engine::JavaArgs;
using engine::JavaValue;

class FakeActivity : public engine::IJavaObject {
 public:
  // Accepts whatever method name it is given and answers with an empty value, so the activity can
  // be passed around without setup.
  JavaValue Call(std::string_view, JavaArgs) override { return {}; }
};

class FakeClass : public engine::IJavaClass {
 public:
  using Method = std::function<JavaValue(const JavaArgs&)>;
  // The call is recorded before the look-up, so a call to an unregistered method still appears in
  // calls although it throws. The arguments are copied into the record because the handler needs
  // them afterwards.
  JavaValue CallStatic(std::string_view method, JavaArgs args) override {
    calls.push_back({std::string(method), args});
    auto it = methods.find(std::string(method));
    if (it == methods.end()) throw engine::JavaException("NoSuchMethodError: " + std::string(method));
    return it->second(args);
  }
  JavaValue GetStatic(std::string_view field) override {
    // Counted before the look-up, so a failed read counts too.
    ++staticReads;
    auto it = fields.find(std::string(field));
    if (it == fields.end()) throw engine::JavaException("NoSuchFieldError: " + std::string(field));
    return it->second;
  }

  std::map<std::string, Method> methods;
  std::map<std::string, JavaValue> fields;
  std::vector<std::pair<std::string, JavaArgs>> calls;
  int staticReads = 0;
};

// Knows the activity holder and the utility class; counts the look-ups.
class FakeBridge : public engine::IJavaBridge {
 public:
  FakeBridge() {
    // The default member initialisers below have run by now, so these pointers are set. The field
    // shares the same object as activity, converted to the interface type the value holds.
    activityHolder->fields[std::string(engine::kCurrentActivityField)] = std::shared_ptr<engine::IJavaObject>(activity);
    classes[std::string(engine::kGameActivityClass)] = activityHolder;
    classes["com.lumora.shjniutils.shcoreutils.SHCoreUtils"] = utils;
  }
  std::shared_ptr<engine::IJavaClass> FindClass(std::string_view name) override {
    // A name seen for the first time starts at 0, and failed look-ups are counted as well.
    ++lookups[std::string(name)];
    auto it = classes.find(std::string(name));
    if (it == classes.end()) throw engine::JavaException("ClassNotFoundException: " + std::string(name));
    return it->second;
  }

  std::shared_ptr<FakeActivity> activity = std::make_shared<FakeActivity>();
  std::shared_ptr<FakeClass> activityHolder = std::make_shared<FakeClass>();
  // Kept by its concrete type so that tests can fill methods and read calls, while classes shares
  // the same object through the interface.
  std::shared_ptr<FakeClass> utils = std::make_shared<FakeClass>();
  std::map<std::string, std::shared_ptr<engine::IJavaClass>> classes;
  std::map<std::string, int> lookups;
};

// Each call as one line of text, e.g. "start app|chan|1.2.3|true".
class RecordingSdk : public com::lumora::stagehand::IAnalyticsSdk {
 public:
  void Start(const std::optional<std::string>& appId, const std::optional<std::string>& channelId,
             std::string_view gameVersion, bool requestPermissions) override {
    // An absent id is written as "<absent>", which keeps it apart from an id that is present but
    // empty.
    calls.push_back("start " + appId.value_or("<absent>") + "|" + channelId.value_or("<absent>") + "|" +
                    std::string(gameVersion) + "|" + (requestPermissions ? "true" : "false"));
  }
  void Stop() override { calls.push_back("stop"); }
  void SetUser(std::string_view userId, com::lumora::stagehand::AnalyticsUserType type,
               com::lumora::stagehand::AnalyticsSex sex, int age, std::string_view userName) override {
    // The enums are written as their integer values.
    calls.push_back("user " + std::string(userId) + "|" + std::to_string(static_cast<int>(type)) + "|" +
                    std::to_string(static_cast<int>(sex)) + "|" + std::to_string(age) + "|" + std::string(userName));
  }
  void SetServer(std::string_view server) override { calls.push_back("server " + std::string(server)); }
  // The properties are dropped, so calls can show that an event was sent but not what it carried.
  void TrackEvent(std::string_view eventName, const com::lumora::stagehand::AnalyticsProperties&) override {
    calls.push_back("event " + std::string(eventName));
  }
  void OnChargeRequest(std::string_view orderId, std::string_view product, int64_t amount,
                       std::string_view currencyType, int64_t virtualCurrencyAmount,
                       std::string_view paymentMethod) override {
    calls.push_back("request " + Charge(orderId, product, amount, currencyType, virtualCurrencyAmount, paymentMethod));
  }
  void OnChargeSuccess(std::string_view orderId) override { calls.push_back("success " + std::string(orderId)); }
  void OnChargeFail(std::string_view orderId, std::string_view reason) override {
    calls.push_back("fail " + std::string(orderId) + "|" + std::string(reason));
  }
  void OnChargeSuccessOnly(std::string_view orderId, std::string_view product, int64_t amount,
                           std::string_view currencyType, int64_t virtualCurrencyAmount,
                           std::string_view paymentMethod) override {
    calls.push_back("successOnly " +
                    Charge(orderId, product, amount, currencyType, virtualCurrencyAmount, paymentMethod));
  }

  std::vector<std::string> calls;

 private:
  // Gives request and successOnly lines the same layout, e.g. "o1|coins_100|999|CNY|1|alipay".
  static std::string Charge(std::string_view orderId, std::string_view product, int64_t amount,
                            std::string_view currencyType, int64_t virtualCurrencyAmount,
                            std::string_view paymentMethod) {
    return std::string(orderId) + "|" + std::string(product) + "|" + std::to_string(amount) + "|" +
           std::string(currencyType) + "|" + std::to_string(virtualCurrencyAmount) + "|" + std::string(paymentMethod);
  }
};

}  // namespace services_fakes
