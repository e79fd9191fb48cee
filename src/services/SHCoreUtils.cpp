/*
 * Calls static methods of one Java class through the engine's bridge, with the current activity as
 * first argument. Problems on the way, such as no running engine, a class that is not found or a
 * result that is not text, become a JavaException. The text getters and the alert catch it and
 * fall back, while SocialShare lets it through to its caller.
 */
#include "services/SHCoreUtils.h"

#include <fmt/format.h>

#include <memory>

#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace com::lumora::stagehand {

namespace {

using engine::JavaException;
using engine::JavaValue;

engine::Engine& CurrentEngine() {
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) throw JavaException("no engine is running");
  return *engine;
}

// Looked up once and kept while the bridge keeps it; a new bridge (another engine, a test) is
// asked again.
std::shared_ptr<engine::IJavaClass> UtilityClass(engine::IJavaBridge& bridge) {
  // The address serves only for comparison and is not dereferenced. The weak pointer does not keep
  // the class alive, so once its owner lets go, lock() fails and the class is looked up again.
  static engine::IJavaBridge* cachedBridge = nullptr;
  static std::weak_ptr<engine::IJavaClass> cached;
  if (cachedBridge == &bridge)
    if (auto found = cached.lock()) return found;
  auto found = bridge.FindClass(SHCoreUtils::kJavaClassName);
  if (!found) throw JavaException("ClassNotFoundException: " + std::string(SHCoreUtils::kJavaClassName));
  // Stored only after a successful lookup, so a failed one is tried again at the next call.
  cachedBridge = &bridge;
  cached = found;
  return found;
}

bool InEditor() {
  engine::Engine* engine = engine::Engine::Current();
  return engine && engine->Services().app && engine->Services().app->platform == engine::RuntimePlatform::Editor;
}

}  // namespace

JavaValue SHCoreUtils::CallWithActivity(std::string_view method, engine::JavaArgs rest) {
  engine::IJavaBridge& bridge = engine::RequireJavaBridge(CurrentEngine());
  auto utils = UtilityClass(bridge);
  engine::JavaArgs args;
  args.reserve(rest.size() + 1);
  args.emplace_back(engine::CurrentActivity(bridge));
  for (auto& a : rest) args.push_back(std::move(a));
  return utils->CallStatic(method, std::move(args));
}

std::string SHCoreUtils::CallForText(std::string_view method, engine::JavaArgs rest) {
  JavaValue result = CallWithActivity(method, std::move(rest));
  if (auto* text = std::get_if<std::string>(&result)) return std::move(*text);
  // Any result other than a string, a null included, counts as a failure, which the getters turn
  // into their fallback.
  throw JavaException(std::string(method) + " returned " + engine::DescribeJavaValue(result));
}

void SHCoreUtils::ShowAlertDialog(std::string_view title, std::string_view message) {
  // Checked before the bridge is needed, so the editor shows the message in its log instead.
  if (InEditor()) {
    engine::Log::Warning(fmt::format("[{0}]{1}", title, message));
    return;
  }
  try {
    CallWithActivity("showAlertDialog", {std::string(title), std::string(message)});
  } catch (...) {
  }
}

std::string SHCoreUtils::ReadTextFileFromAssets(std::string_view fileName) {
  try {
    return CallForText("readTextFileFromAssets", {std::string(fileName)});
  } catch (...) {
    return {};
  }
}

std::string SHCoreUtils::GetAppVersion() {
  try {
    return CallForText("getAppVersion", {});
  } catch (...) {
    return "unknown";
  }
}

std::string SHCoreUtils::GetDeviceCRC() {
  try {
    return CallForText("getDeviceCRC", {});
  } catch (...) {
    return "unknown";
  }
}

std::string SHCoreUtils::ShareText(std::string_view title, std::string_view desc, std::string_view url) {
  // With title "A", description "B" and address "C" the text is "【A】", a line break and "B C". An
  // empty title leaves just "B C", without empty brackets.
  if (title.empty()) return fmt::format("{0} {1}", desc, url);
  return fmt::format("【{0}】\n{1} {2}", title, desc, url);
}

void SHCoreUtils::SocialShare(std::string_view title, std::string_view desc, std::string_view url,
                              std::string_view imagePath) {
  // Nothing is caught here, so the caller has to handle the JavaException, as
  // StagehandNativeShare::Share does.
  CallWithActivity("openShareDialog", {ShareText(title, desc, url), std::string(imagePath)});
}

}  // namespace com::lumora::stagehand
