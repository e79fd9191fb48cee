#pragma once
// The Java side of the simulated Android device: a registry of simulated classes by name, with
// the maker's utility library and the game's activity built in. Every call is recorded.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/JavaBridge.h"

namespace engine {
class ContentRoot;
class Engine;
}  // namespace engine

namespace device::sim {

struct JavaCallRecord {
  std::string className;
  std::string method;
  engine::JavaArgs args;
};

// What the player would have seen of the utility library: its alerts and share dialogs.
struct NativeDialogRecord {
  // ShareSheet: an activity started with a chooser intent; its text is the intent described.
  enum class Kind { Alert, Share, ShareSheet };
  Kind kind = Kind::Alert;
  std::string title;      // alerts only
  std::string text;       // the alert's message, or the text shared
  std::string imagePath;  // shares only
};

// "[alert] title: message", "[share] text (image: path)" or "[share sheet] intent".
std::string DescribeDialog(const NativeDialogRecord& dialog);

struct SimulatedDeviceSettings {
  std::string appVersion = "1.0.0";
  std::string deviceCRC = "0000000000000000";
  // The Android API level the device reports.
  int apiLevel = 30;
};

// Reads "settings/device.json" of the content folder ({"appVersion": ..., "deviceCRC": ...,
// "apiLevel": ...});
// missing keys keep their defaults, a broken file is reported and ignored.
SimulatedDeviceSettings LoadSimulatedDeviceSettings(const engine::ContentRoot& content);

// Shared by the bridge and everything it hands out.
struct JavaCallLog {
  std::vector<JavaCallRecord> calls;
};

using JavaMethod = std::function<engine::JavaValue(const engine::JavaArgs& args)>;

// What an "android.content.Intent" of the simulated device holds.
struct SimulatedIntent {
  std::string action;
  std::string type;
  std::vector<std::pair<std::string, engine::JavaValue>> extras;  // in the order put

  // The extra of that name (the last one put), or null.
  const engine::JavaValue* Extra(std::string_view name) const;
};

// A simulated Java object: methods by name; an unknown method throws as Java would.
class SimulatedJavaObject : public engine::IJavaObject {
 public:
  SimulatedJavaObject(std::string className, std::shared_ptr<JavaCallLog> log);
  const std::string& ClassName() const { return className_; }
  void AddMethod(std::string name, JavaMethod method);
  engine::JavaValue Call(std::string_view method, engine::JavaArgs args) override;

 private:
  std::string className_;
  std::shared_ptr<JavaCallLog> log_;
  std::map<std::string, JavaMethod, std::less<>> methods_;
};

// A simulated Java class: static methods and fields by name. A method can be made to fail, so
// that every error path of the callers can be played.
class SimulatedJavaClass : public engine::IJavaClass {
 public:
  SimulatedJavaClass(std::string name, std::shared_ptr<JavaCallLog> log);
  const std::string& Name() const { return name_; }
  void AddStaticMethod(std::string name, JavaMethod method);
  void SetStaticField(std::string name, engine::JavaValue value);
  using JavaConstructor = std::function<std::shared_ptr<engine::IJavaObject>(const engine::JavaArgs& args)>;
  void SetConstructor(JavaConstructor constructor) { constructor_ = std::move(constructor); }
  // The method throws JavaException(message) until the failure is cleared (it is still recorded).
  void SetFailure(std::string method, std::string message);
  void ClearFailure(std::string_view method);

  engine::JavaValue CallStatic(std::string_view method, engine::JavaArgs args) override;
  engine::JavaValue GetStatic(std::string_view field) override;
  // Recorded as the method "<init>".
  std::shared_ptr<engine::IJavaObject> New(engine::JavaArgs args) override;

 private:
  std::string name_;
  JavaConstructor constructor_;
  std::shared_ptr<JavaCallLog> log_;
  std::map<std::string, JavaMethod, std::less<>> methods_;
  std::map<std::string, engine::JavaValue, std::less<>> fields_;
  std::map<std::string, std::string, std::less<>> failures_;
};

class SimulatedJavaBridge : public engine::IJavaBridge {
 public:
  static constexpr std::string_view kUtilityClass = "com.lumora.shjniutils.shcoreutils.SHCoreUtils";

  // Asset text comes from the engine's content folder.
  SimulatedJavaBridge(engine::Engine& engine, SimulatedDeviceSettings settings);
  ~SimulatedJavaBridge() override;
  SimulatedJavaBridge(const SimulatedJavaBridge&) = delete;
  SimulatedJavaBridge& operator=(const SimulatedJavaBridge&) = delete;

  // Unknown names throw ClassNotFoundException.
  std::shared_ptr<engine::IJavaClass> FindClass(std::string_view name) override;

  // Adds a class (replacing one of the same name) for the caller to fill; the advert
  // simulations join the device this way.
  SimulatedJavaClass& RegisterClass(std::string name);
  SimulatedJavaClass* Class(std::string_view name) const;
  // Recorded calls of the same log, for objects a simulation makes.
  std::shared_ptr<SimulatedJavaObject> MakeObject(std::string className);

  engine::Engine& Engine() const { return engine_; }
  const std::shared_ptr<SimulatedJavaObject>& Activity() const { return activity_; }
  const SimulatedDeviceSettings& Settings() const { return settings_; }

  const std::vector<JavaCallRecord>& Calls() const { return log_->calls; }
  std::vector<JavaCallRecord> CallsOf(std::string_view className, std::string_view method) const;
  void ClearCalls() { log_->calls.clear(); }

  const std::vector<NativeDialogRecord>& Dialogs() const { return dialogs_; }
  // The intents handed to the activity's startActivity, in order.
  const std::vector<std::shared_ptr<const SimulatedIntent>>& StartedIntents() const { return started_; }
  // The intent behind an object this device made, or null.
  static const SimulatedIntent* IntentOf(const engine::JavaValue& value);
  // "action type {EXTRA=value, ...}", intents inside described the same way in parentheses.
  static std::string DescribeIntent(const SimulatedIntent& intent);
  // Called with every alert and share as it opens (the host prints them).
  void SetDialogListener(std::function<void(const NativeDialogRecord&)> listener) {
    dialogListener_ = std::move(listener);
  }

 private:
  void AddUtilityLibrary();
  void AddAndroidSystem();
  void ShowDialog(NativeDialogRecord dialog);

  engine::Engine& engine_;
  SimulatedDeviceSettings settings_;
  std::shared_ptr<JavaCallLog> log_ = std::make_shared<JavaCallLog>();
  std::map<std::string, std::shared_ptr<SimulatedJavaClass>, std::less<>> classes_;
  std::shared_ptr<SimulatedJavaObject> activity_;
  std::vector<NativeDialogRecord> dialogs_;
  std::vector<std::shared_ptr<const SimulatedIntent>> started_;
  std::function<void(const NativeDialogRecord&)> dialogListener_;
};

}  // namespace device::sim
