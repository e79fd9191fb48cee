#pragma once
// The bridge to the Android Java classes the maker's libraries live in. On the simulated device
// the device layer plugs in its own classes; elsewhere every lookup fails.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Engine;
class IJavaObject;

// What crosses the bridge: null, the Java primitives the libraries use, text and object references.
using JavaValue = std::variant<std::monostate, bool, int, int64_t, float, double, std::string,
                               std::shared_ptr<IJavaObject>>;
using JavaArgs = std::vector<JavaValue>;

// Any call may throw this; the message says what went wrong on the Java side.
class JavaException : public std::runtime_error {
 public:
  explicit JavaException(const std::string& message) : std::runtime_error(message) {}
};

class IJavaObject {
 public:
  virtual ~IJavaObject() = default;
  virtual JavaValue Call(std::string_view method, JavaArgs args) = 0;
};

class IJavaClass {
 public:
  virtual ~IJavaClass() = default;
  virtual JavaValue CallStatic(std::string_view method, JavaArgs args) = 0;
  virtual JavaValue GetStatic(std::string_view field) = 0;
  // A new instance made with these constructor arguments; a class without a fitting constructor
  // throws JavaException.
  virtual std::shared_ptr<IJavaObject> New(JavaArgs args);
};

class IJavaBridge {
 public:
  virtual ~IJavaBridge() = default;
  // The bridge keeps the classes it hands out for as long as it lives.
  virtual std::shared_ptr<IJavaClass> FindClass(std::string_view name) = 0;
};

// Where this machine has no Java VM.
class UnavailableJavaBridge : public IJavaBridge {
 public:
  std::shared_ptr<IJavaClass> FindClass(std::string_view name) override;
};

// The activity the game runs in is the static field "currentActivity" of this class.
inline constexpr std::string_view kGameActivityClass = "engine.GameActivity";
inline constexpr std::string_view kCurrentActivityField = "currentActivity";

// The engine's bridge; the Java classes exist on the Android device only, so anywhere else (or
// without a bridge) this throws JavaException.
IJavaBridge& RequireJavaBridge(Engine& engine);

// The game's current activity, fetched anew; throws JavaException when there is none.
std::shared_ptr<IJavaObject> CurrentActivity(IJavaBridge& bridge);

// For logs and records: null, true, 42, 1.5, "text", <object>.
std::string DescribeJavaValue(const JavaValue& value);

}  // namespace engine
