/*
 * Plays the Java side of an Android device: classes are found by name, and their methods,
 * constructors and fields answer from C++ callbacks and stored values or throw JavaException. The
 * bridge's constructor registers the game activity, the utility library and the system classes
 * needed for sharing. Classes and objects write to one common call log before they look a method
 * up, so failed calls are recorded too. Alerts and shares end in ShowDialog, which stores them and
 * tells the listener; startActivity goes there as well, after keeping a copy of the intent.
 */
#include "device/sim/SimulatedJavaBridge.h"

#include <filesystem>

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

// Context accepts any object that is not null, whatever its class; Text accepts only a string.
enum class Arg { Context, Text };

// Throws as the Java side would for a call whose arguments do not fit the method.
void ExpectArgs(const JavaArgs& args, std::string_view signature, std::initializer_list<Arg> kinds) {
  // The count is compared first and the loop stops at the first misfit, so args is never read past
  // its end.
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

// Callers check the count and the kind first: the index is not tested here, and a value of another
// kind would raise std::bad_variant_access, not a JavaException.
const std::string& TextArg(const JavaArgs& args, size_t index) { return std::get<std::string>(args[index]); }

constexpr std::string_view kIntentClass = "android.content.Intent";

// An object that stands for a text: a file's path, an address.
class TextObject : public SimulatedJavaObject {
 public:
  TextObject(std::string className, std::shared_ptr<JavaCallLog> log, std::string text)
      : SimulatedJavaObject(std::move(className), std::move(log)), text_(std::move(text)) {}
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// The state is shared with the setter callbacks added in AddAndroidSystem, so what setAction,
// setType or putExtra change is seen through Intent() at once.
class IntentObject : public SimulatedJavaObject {
 public:
  IntentObject(std::shared_ptr<JavaCallLog> log, std::shared_ptr<SimulatedIntent> intent)
      : SimulatedJavaObject(std::string(kIntentClass), std::move(log)), intent_(std::move(intent)) {}
  const std::shared_ptr<SimulatedIntent>& Intent() const { return intent_; }

 private:
  std::shared_ptr<SimulatedIntent> intent_;
};

// A missing argument, one that is not an object and a null object all end in the same exception,
// so callers may use the result without a test.
std::shared_ptr<engine::IJavaObject> ObjectArg(const JavaArgs& args, size_t index, std::string_view signature) {
  auto* object = index < args.size() ? std::get_if<std::shared_ptr<engine::IJavaObject>>(&args[index]) : nullptr;
  if (!object || !*object) throw JavaException("IllegalArgumentException: expected " + std::string(signature));
  return *object;
}

// The shared pointer from ObjectArg is gone when this returns; the reference stays good because
// args still holds the object. Use it only while args lives.
const TextObject& FileArg(const JavaArgs& args, size_t index, std::string_view signature) {
  auto* file = dynamic_cast<const TextObject*>(ObjectArg(args, index, signature).get());
  if (!file) throw JavaException("IllegalArgumentException: expected a java.io.File in " + std::string(signature));
  return *file;
}

// Works in turn with DescribeIntent: an intent inside an extra is written out in brackets, to any
// depth. Objects that stand for a text show that text, and the rest is left to the engine's own
// description.
std::string DescribeValue(const JavaValue& value) {
  if (const auto* object = std::get_if<std::shared_ptr<engine::IJavaObject>>(&value)) {
    if (const SimulatedIntent* intent = SimulatedJavaBridge::IntentOf(value))
      return "(" + SimulatedJavaBridge::DescribeIntent(*intent) + ")";
    if (const auto* text = dynamic_cast<const TextObject*>(object->get())) return text->Text();
  }
  return engine::DescribeJavaValue(value);
}

}  // namespace

const JavaValue* SimulatedIntent::Extra(std::string_view name) const {
  // putExtra appends without removing, so a name may occur twice. Searching from the end lets the
  // latest value win.
  for (auto it = extras.rbegin(); it != extras.rend(); ++it)
    if (it->first == name) return &it->second;
  return nullptr;
}

// Answers nullptr for a value that is no object, for a null object and for an object of another
// class. The pointer belongs to the intent object, so the value must be kept while it is used.
const SimulatedIntent* SimulatedJavaBridge::IntentOf(const JavaValue& value) {
  const auto* object = std::get_if<std::shared_ptr<engine::IJavaObject>>(&value);
  const auto* intent = object ? dynamic_cast<const IntentObject*>(object->get()) : nullptr;
  return intent ? intent->Intent().get() : nullptr;
}

// A chooser titled "Share" gives "android.intent.action.CHOOSER -
// {android.intent.extra.INTENT=(...), android.intent.extra.TITLE=Share}": the dash stands for the
// empty type, and the extras keep the order in which they were added.
std::string SimulatedJavaBridge::DescribeIntent(const SimulatedIntent& intent) {
  std::string out = intent.action + " " + (intent.type.empty() ? std::string("-") : intent.type) + " {";
  for (size_t i = 0; i < intent.extras.size(); ++i)
    out += (i ? ", " : "") + intent.extras[i].first + "=" + DescribeValue(intent.extras[i].second);
  return out + "}";
}

std::string DescribeDialog(const NativeDialogRecord& dialog) {
  if (dialog.kind == NativeDialogRecord::Kind::Alert) return "[alert] " + dialog.title + ": " + dialog.text;
  if (dialog.kind == NativeDialogRecord::Kind::ShareSheet) return "[share sheet] " + dialog.text;
  return "[share] " + dialog.text + " (image: " + dialog.imagePath + ")";
}

// A missing file quietly gives the defaults, while one that is not a JSON object gives them with a
// warning. After that each key stands alone: a bad value is reported and keeps its own default,
// and the others are still read.
SimulatedDeviceSettings LoadSimulatedDeviceSettings(const engine::ContentRoot& content) {
  SimulatedDeviceSettings settings;
  auto text = content.ReadText("settings/device.json");
  if (!text) return settings;
  const auto parsed = engine::json::Parse(*text);
  if (!parsed || !parsed->is_object()) {
    engine::Log::Warning("SimulatedDevice", "settings/device.json is not a JSON object; the defaults apply");
    return settings;
  }
  // Asks for the member before its text, so an absent key stays silent and only a present one of
  // the wrong kind is warned about.
  auto read = [&](const char* key, std::string& out) {
    if (!engine::json::Member(*parsed, key)) return;
    if (auto text = engine::json::Text(*parsed, key))
      out = *text;
    else
      engine::Log::Warning("SimulatedDevice", std::string("settings/device.json: ") + key + " is not a text");
  };
  read("appVersion", settings.appVersion);
  read("deviceCRC", settings.deviceCRC);
  if (engine::json::Member(*parsed, "apiLevel")) {
    // Accepts 1 to 999, which also makes the cast to int below lossless; 0 or 1000 keeps the
    // default and is reported.
    if (auto level = engine::json::Integer(*parsed, "apiLevel"); level && *level > 0 && *level < 1000)
      settings.apiLevel = static_cast<int>(*level);
    else
      engine::Log::Warning("[SimulatedDevice]settings/device.json: apiLevel is not an API level");
  }
  return settings;
}

SimulatedJavaObject::SimulatedJavaObject(std::string className, std::shared_ptr<JavaCallLog> log)
    : className_(std::move(className)), log_(std::move(log)) {}

// Methods are kept by name alone, so adding a name again replaces the earlier method; there are no
// overloads by argument types.
void SimulatedJavaObject::AddMethod(std::string name, JavaMethod method) {
  methods_[std::move(name)] = std::move(method);
}

// Logged before the lookup, so a call to an unknown method leaves a record before it throws. The
// log takes a copy of args because the method still needs them.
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

// The method itself stays registered: the failure only hides it until ClearFailure. The name
// "<init>" makes New fail in the same way.
void SimulatedJavaClass::SetFailure(std::string method, std::string message) {
  failures_[std::move(method)] = std::move(message);
}

void SimulatedJavaClass::ClearFailure(std::string_view method) {
  if (auto it = failures_.find(method); it != failures_.end()) failures_.erase(it);
}

// A set failure is tested before the method is looked up, so it also works for a name that was
// never registered, with its own message instead of NoSuchMethodError.
JavaValue SimulatedJavaClass::CallStatic(std::string_view method, JavaArgs args) {
  log_->calls.push_back({name_, std::string(method), args});
  if (auto failure = failures_.find(method); failure != failures_.end()) throw JavaException(failure->second);
  auto it = methods_.find(method);
  if (it == methods_.end()) throw JavaException("NoSuchMethodError: " + name_ + "." + std::string(method));
  return it->second(args);
}

// Constructor calls are logged as "<init>", the name to pass to CallsOf to find them.
std::shared_ptr<engine::IJavaObject> SimulatedJavaClass::New(JavaArgs args) {
  log_->calls.push_back({name_, "<init>", args});
  if (auto failure = failures_.find("<init>"); failure != failures_.end()) throw JavaException(failure->second);
  if (!constructor_) throw JavaException("NoSuchMethodError: " + name_ + ".<init>");
  return constructor_(args);
}

// Unlike calls, field reads leave nothing in the log.
JavaValue SimulatedJavaClass::GetStatic(std::string_view field) {
  auto it = fields_.find(field);
  if (it == fields_.end()) throw JavaException("NoSuchFieldError: " + name_ + "." + std::string(field));
  return it->second;
}

SimulatedJavaBridge::SimulatedJavaBridge(engine::Engine& engine, SimulatedDeviceSettings settings)
    : engine_(engine), settings_(std::move(settings)) {
  // The activity must exist before AddAndroidSystem, which adds methods to it. The static field
  // holds the same object, so those later methods are reached through it too.
  activity_ = MakeObject(std::string(engine::kGameActivityClass));
  RegisterClass(std::string(engine::kGameActivityClass))
      .SetStaticField(std::string(engine::kCurrentActivityField), std::shared_ptr<engine::IJavaObject>(activity_));
  AddUtilityLibrary();
  AddAndroidSystem();
}

// Recorded arguments hold objects that hold the log: cut the ring.
SimulatedJavaBridge::~SimulatedJavaBridge() { log_->calls.clear(); }

// For the game's side, where an unknown class is a Java exception; Class below answers nullptr for
// it instead.
std::shared_ptr<engine::IJavaClass> SimulatedJavaBridge::FindClass(std::string_view name) {
  auto it = classes_.find(name);
  if (it == classes_.end()) throw JavaException("ClassNotFoundException: " + std::string(name));
  return it->second;
}

// Registering a name again puts a new, empty class in its place, while holders of the old one keep
// the old. The name is copied into the class before it is moved into the map key, so these two
// lines must stay in this order.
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

// Stored first, so the listener finds the dialog already in the list.
void SimulatedJavaBridge::ShowDialog(NativeDialogRecord dialog) {
  dialogs_.push_back(dialog);
  if (dialogListener_) dialogListener_(dialogs_.back());
}

// The callbacks hold a bare pointer to the bridge, so a class that someone keeps must not be
// called once the bridge is gone.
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
    // The content is asked for at each call, not kept from construction. No content at all and a
    // missing file both end in FileNotFoundException.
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

// The few Android system classes the share sheet is reached through.
void SimulatedJavaBridge::AddAndroidSystem() {
  // The level is copied once, here, whereas getAppVersion and getDeviceCRC read the settings at
  // each call.
  RegisterClass("android.os.Build$VERSION").SetStaticField("SDK_INT", settings_.apiLevel);

  // The callbacks below that make objects capture the log itself and not the bridge, since the log
  // is all a new object needs.
  std::shared_ptr<JavaCallLog> log = log_;
  RegisterClass("java.io.File").SetConstructor([log](const JavaArgs& args) -> std::shared_ptr<engine::IJavaObject> {
    ExpectArgs(args, "File(String)", {Arg::Text});
    auto file = std::make_shared<TextObject>("java.io.File", log, TextArg(args, 0));
    file->AddMethod("getPath", [path = TextArg(args, 0)](const JavaArgs&) -> JavaValue { return path; });
    return file;
  });
  // The address is held twice: as the object's text, for DescribeValue, and in toString, for
  // callers on the Java side.
  auto makeUri = [log](std::string address) -> std::shared_ptr<engine::IJavaObject> {
    auto uri = std::make_shared<TextObject>("android.net.Uri", log, address);
    uri->AddMethod("toString", [address](const JavaArgs&) -> JavaValue { return address; });
    return uri;
  };
  RegisterClass("android.net.Uri").AddStaticMethod("fromFile", [makeUri](const JavaArgs& args) -> JavaValue {
    return makeUri("file://" + FileArg(args, 0, "Uri.fromFile(File)").Text());
  });
  RegisterClass("android.support.v4.content.FileProvider")
      .AddStaticMethod("getUriForFile", [makeUri](const JavaArgs& args) -> JavaValue {
        constexpr std::string_view signature = "getUriForFile(Context, String, File)";
        // Called only for its check that a context object was passed; the result is not needed.
        ObjectArg(args, 0, signature);
        if (args.size() != 3 || !std::holds_alternative<std::string>(args[1]))
          throw JavaException("IllegalArgumentException: expected " + std::string(signature));
        const std::string name = std::filesystem::path(FileArg(args, 2, signature).Text()).filename().string();
        return makeUri("content://" + TextArg(args, 1) + "/" + name);
      });

  // An intent's setters answer the intent itself, as Java's builder style does; held weakly, so
  // an intent does not keep itself alive.
  auto makeIntent = [log](std::shared_ptr<SimulatedIntent> state) {
    auto intent = std::make_shared<IntentObject>(log, state);
    std::weak_ptr<IntentObject> self = intent;
    // The lock succeeds as long as the caller holds the intent during the call.
    auto answerSelf = [self]() -> JavaValue { return std::shared_ptr<engine::IJavaObject>(self.lock()); };
    intent->AddMethod("setAction", [state, answerSelf](const JavaArgs& args) -> JavaValue {
      ExpectArgs(args, "setAction(String)", {Arg::Text});
      state->action = TextArg(args, 0);
      return answerSelf();
    });
    intent->AddMethod("setType", [state, answerSelf](const JavaArgs& args) -> JavaValue {
      ExpectArgs(args, "setType(String)", {Arg::Text});
      state->type = TextArg(args, 0);
      return answerSelf();
    });
    intent->AddMethod("putExtra", [state, answerSelf](const JavaArgs& args) -> JavaValue {
      // ExpectArgs does not fit here because the second value may be of any kind; it is stored as
      // it came.
      if (args.size() != 2 || !std::holds_alternative<std::string>(args[0]))
        throw JavaException("IllegalArgumentException: expected putExtra(String, value)");
      state->extras.emplace_back(TextArg(args, 0), args[1]);
      return answerSelf();
    });
    return intent;
  };
  SimulatedJavaClass& intents = RegisterClass(std::string(kIntentClass));
  intents.SetConstructor([makeIntent](const JavaArgs& args) -> std::shared_ptr<engine::IJavaObject> {
    if (!args.empty()) throw JavaException("IllegalArgumentException: expected Intent()");
    return makeIntent(std::make_shared<SimulatedIntent>());
  });
  intents.AddStaticMethod("createChooser", [makeIntent](const JavaArgs& args) -> JavaValue {
    // The count is tested first because IntentOf reads args[0]. The chooser then holds the given
    // intent object itself as an extra, not a copy.
    if (args.size() != 2 || !IntentOf(args[0]) || !std::holds_alternative<std::string>(args[1]))
      throw JavaException("IllegalArgumentException: expected createChooser(Intent, CharSequence)");
    auto chooser = std::make_shared<SimulatedIntent>();
    chooser->action = "android.intent.action.CHOOSER";
    chooser->extras.emplace_back("android.intent.extra.INTENT", args[0]);
    chooser->extras.emplace_back("android.intent.extra.TITLE", args[1]);
    return std::shared_ptr<engine::IJavaObject>(makeIntent(chooser));
  });

  // One application object is made here and answered at every call, so callers can compare
  // contexts by identity.
  auto context = MakeObject("android.app.Application");
  activity_->AddMethod("getApplicationContext", [context](const JavaArgs&) -> JavaValue {
    return std::shared_ptr<engine::IJavaObject>(context);
  });
  activity_->AddMethod("startActivity", [this](const JavaArgs& args) -> JavaValue {
    const SimulatedIntent* intent = args.size() == 1 ? IntentOf(args[0]) : nullptr;
    if (!intent) throw JavaException("IllegalArgumentException: expected startActivity(Intent)");
    // A copy: the game may go on changing its intent.
    started_.push_back(std::make_shared<const SimulatedIntent>(*intent));
    // The text is built at once, so the dialog shows the intent, with one inside a chooser, as it
    // stood at this call. started_ is filled before, so a listener already finds the new entry
    // there.
    ShowDialog({NativeDialogRecord::Kind::ShareSheet, {}, DescribeIntent(*intent), {}});
    return {};
  });
}

}  // namespace device::sim
