#include "device/sim/SimulatedJavaBridge.h"

#include <nlohmann/json.hpp>

#include "engine/ContentPaths.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace device::sim {

namespace {

using engine::JavaArgs;
using engine::JavaException;
using engine::JavaValue;

enum class Arg { Context, Text };

// Throws as the Java side would for a call whose arguments do not fit the method.
void ExpectArgs(const JavaArgs& args, std::string_view signature, std::initializer_list<Arg> kinds) {
  bool fits = args.size() == kinds.size();
  size_t i = 0;
  for (Arg kind : kinds) {
    if (!fits) break;
    const JavaValue& a = args[i++];
    if (kind == Arg::Context) {
      auto* object = std::get_if<std::shared_ptr<engine::IJavaObject>>(&a);
      fits = object && *object;
    } else {
      fits = std::holds_alternative<std::string>(a);
    }
  }
  if (!fits) throw JavaException("IllegalArgumentException: expected " + std::string(signature));
}

const std::string& TextArg(const JavaArgs& args, size_t index) { return std::get<std::string>(args[index]); }

}  // namespace

std::string DescribeDialog(const NativeDialogRecord& dialog) {
  if (dialog.kind == NativeDialogRecord::Kind::Alert) return "[alert] " + dialog.title + ": " + dialog.text;
  return "[share] " + dialog.text + " (image: " + dialog.imagePath + ")";
}

SimulatedDeviceSettings LoadSimulatedDeviceSettings(const engine::ContentRoot& content) {
  SimulatedDeviceSettings settings;
  auto text = content.ReadText("settings/device.json");
  if (!text) return settings;
  const auto parsed = engine::json::Parse(*text);
  if (!parsed || !parsed->is_object()) {
    engine::Log::Warning("[SimulatedDevice]settings/device.json is not a JSON object; the defaults apply");
    return settings;
  }
  auto read = [&](const char* key, std::string& out) {
    if (!engine::json::Member(*parsed, key)) return;
    if (auto text = engine::json::Text(*parsed, key))
      out = *text;
    else
      engine::Log::Warning(std::string("[SimulatedDevice]settings/device.json: ") + key + " is not a text");
  };
  read("appVersion", settings.appVersion);
  read("deviceCRC", settings.deviceCRC);
  return settings;
}

SimulatedJavaObject::SimulatedJavaObject(std::string className, std::shared_ptr<JavaCallLog> log)
    : className_(std::move(className)), log_(std::move(log)) {}

void SimulatedJavaObject::AddMethod(std::string name, JavaMethod method) {
  methods_[std::move(name)] = std::move(method);
}

JavaValue SimulatedJavaObject::Call(std::string_view method, JavaArgs args) {
  log_->calls.push_back({className_, std::string(method), args});
  auto it = methods_.find(method);
  if (it == methods_.end()) throw JavaException("NoSuchMethodError: " + className_ + "." + std::string(method));
  return it->second(args);
}

SimulatedJavaClass::SimulatedJavaClass(std::string name, std::shared_ptr<JavaCallLog> log)
    : name_(std::move(name)), log_(std::move(log)) {}

void SimulatedJavaClass::AddStaticMethod(std::string name, JavaMethod method) {
  methods_[std::move(name)] = std::move(method);
}

void SimulatedJavaClass::SetStaticField(std::string name, JavaValue value) { fields_[std::move(name)] = std::move(value); }

void SimulatedJavaClass::SetFailure(std::string method, std::string message) {
  failures_[std::move(method)] = std::move(message);
}

void SimulatedJavaClass::ClearFailure(std::string_view method) {
  if (auto it = failures_.find(method); it != failures_.end()) failures_.erase(it);
}

JavaValue SimulatedJavaClass::CallStatic(std::string_view method, JavaArgs args) {
  log_->calls.push_back({name_, std::string(method), args});
  if (auto failure = failures_.find(method); failure != failures_.end()) throw JavaException(failure->second);
  auto it = methods_.find(method);
  if (it == methods_.end()) throw JavaException("NoSuchMethodError: " + name_ + "." + std::string(method));
  return it->second(args);
}

JavaValue SimulatedJavaClass::GetStatic(std::string_view field) {
  auto it = fields_.find(field);
  if (it == fields_.end()) throw JavaException("NoSuchFieldError: " + name_ + "." + std::string(field));
  return it->second;
}

SimulatedJavaBridge::SimulatedJavaBridge(engine::Engine& engine, SimulatedDeviceSettings settings)
    : engine_(engine), settings_(std::move(settings)) {
  activity_ = MakeObject(std::string(engine::kGameActivityClass));
  RegisterClass(std::string(engine::kGameActivityClass))
      .SetStaticField(std::string(engine::kCurrentActivityField), std::shared_ptr<engine::IJavaObject>(activity_));
  AddUtilityLibrary();
}

// Recorded arguments hold objects that hold the log: cut the ring.
SimulatedJavaBridge::~SimulatedJavaBridge() { log_->calls.clear(); }

std::shared_ptr<engine::IJavaClass> SimulatedJavaBridge::FindClass(std::string_view name) {
  auto it = classes_.find(name);
  if (it == classes_.end()) throw JavaException("ClassNotFoundException: " + std::string(name));
  return it->second;
}

SimulatedJavaClass& SimulatedJavaBridge::RegisterClass(std::string name) {
  auto cls = std::make_shared<SimulatedJavaClass>(name, log_);
  auto& slot = classes_[std::move(name)];
  slot = std::move(cls);
  return *slot;
}

SimulatedJavaClass* SimulatedJavaBridge::Class(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second.get();
}

std::shared_ptr<SimulatedJavaObject> SimulatedJavaBridge::MakeObject(std::string className) {
  return std::make_shared<SimulatedJavaObject>(std::move(className), log_);
}

std::vector<JavaCallRecord> SimulatedJavaBridge::CallsOf(std::string_view className, std::string_view method) const {
  std::vector<JavaCallRecord> out;
  for (const auto& call : log_->calls)
    if (call.className == className && call.method == method) out.push_back(call);
  return out;
}

void SimulatedJavaBridge::ShowDialog(NativeDialogRecord dialog) {
  dialogs_.push_back(dialog);
  if (dialogListener_) dialogListener_(dialogs_.back());
}

void SimulatedJavaBridge::AddUtilityLibrary() {
  SimulatedJavaClass& utils = RegisterClass(std::string(kUtilityClass));
  utils.AddStaticMethod("showAlertDialog", [this](const JavaArgs& args) -> JavaValue {
    ExpectArgs(args, "showAlertDialog(Activity, String, String)", {Arg::Context, Arg::Text, Arg::Text});
    ShowDialog({NativeDialogRecord::Kind::Alert, TextArg(args, 1), TextArg(args, 2), {}});
    return {};
  });
  utils.AddStaticMethod("openShareDialog", [this](const JavaArgs& args) -> JavaValue {
    ExpectArgs(args, "openShareDialog(Activity, String, String)", {Arg::Context, Arg::Text, Arg::Text});
    ShowDialog({NativeDialogRecord::Kind::Share, {}, TextArg(args, 1), TextArg(args, 2)});
    return {};
  });
  utils.AddStaticMethod("readTextFileFromAssets", [this](const JavaArgs& args) -> JavaValue {
    ExpectArgs(args, "readTextFileFromAssets(Activity, String)", {Arg::Context, Arg::Text});
    const std::string& fileName = TextArg(args, 1);
    const engine::ContentRoot* content = engine_.Services().content;
    std::optional<std::string> text = content ? content->ReadText(fileName) : std::nullopt;
    if (!text) throw JavaException("java.io.FileNotFoundException: " + fileName);
    return *text;
  });
  utils.AddStaticMethod("getAppVersion", [this](const JavaArgs& args) -> JavaValue {
    ExpectArgs(args, "getAppVersion(Activity)", {Arg::Context});
    return settings_.appVersion;
  });
  utils.AddStaticMethod("getDeviceCRC", [this](const JavaArgs& args) -> JavaValue {
    ExpectArgs(args, "getDeviceCRC(Activity)", {Arg::Context});
    return settings_.deviceCRC;
  });
}

}  // namespace device::sim
