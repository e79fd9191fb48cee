/*
 * Captures the screen to a file and shares a text, an address and an image through an Android SEND
 * intent built over the Java bridge. The Share overloads all end in _Share, which fills the
 * intent, wraps it in a chooser and starts that from the current activity. GetScreenCaptureUrl
 * names the file ScreenCapture writes, so its result can serve as the image path once the capture
 * has completed.
 */
#include "services/TwitterView.h"

#include <memory>

#include "engine/AppInfo.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/JavaBridge.h"
#include "engine/Log.h"

namespace {

engine::Engine& RequireEngine() {
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) throw engine::JavaException("no engine is running");
  return *engine;
}

// Fetched once, when sharing is first used; held weakly, so a device that goes (a test's) takes
// its activity along and the next one is asked again.
std::shared_ptr<engine::IJavaObject> Activity(engine::IJavaBridge& bridge) {
  static std::weak_ptr<engine::IJavaObject> cached;
  if (auto activity = cached.lock()) return activity;
  auto activity = engine::CurrentActivity(bridge);
  cached = activity;
  return activity;
}

// Refuses both a value of another kind and a null object, so the caller can use the result
// unchecked. The second argument completes the message: "chooser" gives "no chooser".
std::shared_ptr<engine::IJavaObject> AsObject(const engine::JavaValue& value, const char* what) {
  const auto* object = std::get_if<std::shared_ptr<engine::IJavaObject>>(&value);
  if (!object || !*object) throw engine::JavaException(std::string("no ") + what);
  return *object;
}

}  // namespace

engine::AsyncOperation<bool> TwitterView::ScreenCapture() {
  return engine::ScreenCapture::CaptureToFile(kCaptureFileName);
}

std::string TwitterView::GetScreenCaptureUrl() {
  engine::Engine* engine = engine::Engine::Current();
  const engine::AppInfo* app = engine ? engine->Services().app : nullptr;
  // Without an engine or app information the result is just "/image.png"; unlike sharing, this
  // does not throw.
  return (app ? app->persistentDataPath.string() : std::string()) + "/" + kCaptureFileName;
}

// An absent part is nullopt rather than empty text, because _Share treats the two differently: an
// empty address still adds its tab.
void TwitterView::Share(const std::string& text) { _Share(text, std::nullopt, std::nullopt); }

void TwitterView::Share(const std::string& text, const std::string& address) { _Share(text, address, std::nullopt); }

void TwitterView::Share(const std::string& text, const std::string& address, const std::string& imagePath) {
  _Share(text, address, imagePath);
}

void TwitterView::_Share(const std::optional<std::string>& text, const std::optional<std::string>& address,
                         const std::optional<std::string>& imagePath) {
  engine::Engine& engine = RequireEngine();
  engine::IJavaBridge& bridge = engine::RequireJavaBridge(engine);
  auto activity = Activity(bridge);
  auto intentClass = bridge.FindClass("android.content.Intent");
  auto intent = intentClass->New({});
  intent->Call("setAction", {std::string("android.intent.action.SEND")});
  intent->Call("setType", {std::string(imagePath ? "image/png" : "text/plain")});

  std::string body = text.value_or(std::string());
  // Text "Hi" with address "A" becomes "Hi", a tab and "A".
  if (address) body += "\t" + *address;
  if (!body.empty()) intent->Call("putExtra", {std::string("android.intent.extra.TEXT"), body});

  if (imagePath) {
    std::shared_ptr<engine::IJavaObject> file = bridge.FindClass("java.io.File")->New({*imagePath});
    const engine::JavaValue level = bridge.FindClass("android.os.Build$VERSION")->GetStatic("SDK_INT");
    const int* sdk = std::get_if<int>(&level);
    // The level decides which kind of address is built, so a value that is not an int stops the
    // share instead of picking a branch.
    if (!sdk) throw engine::JavaException("SDK_INT is not an int");
    engine::JavaValue uri;
    if (*sdk > 23) {
      // From API level 24 a file address may not leave the app; a content address does.
      const engine::AppInfo* app = engine.Services().app;
      // FileProvider finds its provider by this authority, so the app's manifest must declare the
      // same one: package "a.b" needs "a.b.fileprovider".
      const std::string authority = (app ? app->packageIdentifier : std::string()) + ".fileprovider";
      uri = bridge.FindClass("android.support.v4.content.FileProvider")
                ->CallStatic("getUriForFile", {activity->Call("getApplicationContext", {}), authority, file});
    } else {
      uri = bridge.FindClass("android.net.Uri")->CallStatic("fromFile", {file});
    }
    intent->Call("putExtra", {std::string("android.intent.extra.STREAM"), uri});
  }

  auto chooser = AsObject(intentClass->CallStatic("createChooser", {intent, std::string()}), "chooser");
  chooser->Call("putExtra", {std::string("android.intent.extra.EXTRA_INITIAL_INTENTS"), intent});
  activity->Call("startActivity", {chooser});
}
