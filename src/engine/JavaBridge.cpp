/*
 * Guards the way from the engine to Java objects: each step that yields nothing usable becomes a
 * JavaException, so callers get a valid reference or an exception, not a null. The platform check
 * comes first, then the class lookup, then the static field that holds the activity.
 */
#include "engine/JavaBridge.h"

#include <fmt/format.h>

#include "engine/AppInfo.h"
#include "engine/Engine.h"

namespace engine {

std::shared_ptr<IJavaObject> IJavaClass::New(JavaArgs) {
  throw JavaException("NoSuchMethodError: no constructor");
}

std::shared_ptr<IJavaClass> UnavailableJavaBridge::FindClass(std::string_view) {
  throw JavaException("no Java VM on this platform");
}

IJavaBridge& RequireJavaBridge(Engine& engine) {
  const Platform& services = engine.Services();
  // The order matters: app is tested for null before its platform is read.
  if (!services.javaBridge || !services.app || services.app->platform != RuntimePlatform::Android)
    throw JavaException("no Java VM on this platform");
  return *services.javaBridge;
}

std::shared_ptr<IJavaObject> CurrentActivity(IJavaBridge& bridge) {
  std::shared_ptr<IJavaClass> holder = bridge.FindClass(kGameActivityClass);
  if (!holder) throw JavaException("ClassNotFoundException: " + std::string(kGameActivityClass));
  JavaValue value = holder->GetStatic(kCurrentActivityField);
  auto* activity = std::get_if<std::shared_ptr<IJavaObject>>(&value);
  // Two failures end here: the field holds another type, so get_if gives null, or it holds an
  // object reference that is itself null.
  if (!activity || !*activity) throw JavaException("no current activity");
  return *activity;
}

// Floats go through fmt, which writes 1.5 where std::to_string would write 1.500000. An empty
// object reference reads the same as the null alternative.
std::string DescribeJavaValue(const JavaValue& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool v) const { return v ? "true" : "false"; }
    std::string operator()(int v) const { return std::to_string(v); }
    std::string operator()(int64_t v) const { return std::to_string(v); }
    std::string operator()(float v) const { return fmt::format("{}", v); }
    std::string operator()(double v) const { return fmt::format("{}", v); }
    std::string operator()(const std::string& v) const { return "\"" + v + "\""; }
    std::string operator()(const std::shared_ptr<IJavaObject>& v) const { return v ? "<object>" : "null"; }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace engine
