/*
 * Sends advert requests to the Android library through the Java bridge and turns the library's
 * named messages back into C++ calls. The static functions look the library object up again for
 * each request, and one bridge component, held in a static handle, receives the answers. A show
 * stores its success and fail actions in that component before calling out; OnMessage later finds
 * the handler by name, a close message runs the success action and a failure message runs the fail
 * action. Banner messages go to the installed listener instead.
 */
#include "ads/SHADSDK.h"

#include <array>
#include <utility>

#include "engine/Engine.h"
#include "engine/JavaBridge.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace com::lumora::stagehand::plugin {

namespace {

// The library's object, fetched anew for every call as the library expects.
std::shared_ptr<engine::IJavaObject> LibraryObject(engine::Engine& engine) {
  // Signals a missing class, or a GetInstance result that is not a usable object, by throwing. It
  // must therefore be called inside the try block of Call, which turns the exception into a log
  // line and a false result.
  engine::IJavaBridge& bridge = engine::RequireJavaBridge(engine);
  std::shared_ptr<engine::IJavaClass> cls = bridge.FindClass(SHADSDK::MGR_CLASS_NAME);
  if (!cls) throw engine::JavaException("ClassNotFoundException: " + std::string(SHADSDK::MGR_CLASS_NAME));
  engine::JavaValue value = cls->CallStatic("GetInstance", {});
  auto* object = std::get_if<std::shared_ptr<engine::IJavaObject>>(&value);
  if (!object || !*object) throw engine::JavaException("GetInstance returned null");
  return *object;
}

// Returns true when the Java call went through, which says nothing yet about the advert's outcome.
// The error pointer may be null; when given, it receives the exception's text.
bool Call(std::string_view method, engine::JavaArgs args, std::string* error) {
  engine::Engine* engine = engine::Engine::Current();
  try {
    if (!engine) throw engine::JavaException("no engine");
    LibraryObject(*engine)->Call(method, std::move(args));
    return true;
  } catch (const std::exception& e) {
    engine::Log::Error("SHADSDK", std::string(method) + " failed: " + e.what());
    if (error) *error = e.what();
    return false;
  }
}

}  // namespace

SHADSDK* SHADSDK::instance() {
  if (s_instance) return s_instance.Get();
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return nullptr;
  // The object's name is the address the library sends its answers to, so it has to stay
  // kReceiverName.
  engine::SceneObject& object = engine->CreateObject(std::string(kReceiverName));
  SHADSDK* bridge = object.AddComponent<SHADSDK>();
  // Inside a creation batch the component takes its place only at the batch's end.
  return s_instance ? s_instance.Get() : bridge;
}

void SHADSDK::OnCreate() {
  // Leaves before touching the handle, so the first bridge stays registered while the duplicate's
  // object is destroyed.
  if (s_instance && s_instance.Get() != this) {
    // A second bridge would receive the library's callbacks twice.
    GetEngine().Destroy(Owner());
    return;
  }
  s_instance = engine::Handle<SHADSDK>(this);
  GetEngine().KeepAcrossScenes(Owner());
  m_bInitialized = true;
}

void SHADSDK::OnEnable() {
  // Fills the handle only when it is empty, so enabling a component cannot displace a live bridge.
  if (!s_instance) s_instance = engine::Handle<SHADSDK>(this);
}

void SHADSDK::OnDestroyed() {
  // A duplicate being destroyed fails this comparison and leaves the registered bridge's handle
  // alone.
  if (s_instance.GetUnchecked() == this) s_instance.Reset();
}

bool SHADSDK::CallLibrary(std::string_view method, std::string* error) { return Call(method, {}, error); }

bool SHADSDK::CallLibrary(std::string_view method, int32_t argument, std::string* error) {
  return Call(method, {engine::JavaValue(static_cast<int>(argument))}, error);
}

void SHADSDK::Initialize() { CallLibrary("initialize"); }

void SHADSDK::ShowInterstitialAd(AdAction success, AdAction fail) {
  Show("showInterstitialAd", std::move(success), std::move(fail));
}

void SHADSDK::ShowVideoAd(AdAction success, AdAction fail) { Show("showVideoAd", std::move(success), std::move(fail)); }

void SHADSDK::Show(std::string_view javaMethod, AdAction success, AdAction fail) {
  SHADSDK* bridge = instance();
  if (!bridge) {
    engine::Log::Error("SHADSDK", std::string(javaMethod) + ": no engine to receive the answer");
    // Here the fail action runs before Show returns, whereas a failed library call further down is
    // answered through a posted task.
    if (fail) fail();
    return;
  }
  // Both actions are stored before the library is called, so that an answer arriving during the
  // call already finds this pair.
  bridge->successAction = std::move(success);
  bridge->failAction = std::move(fail);
  std::string error;
  if (CallLibrary(javaMethod, &error)) return;
  // The library will never answer; answer for it in the next frame, as it would have.
  bridge->GetEngine().Post(bridge->Scope(), [bridge, error] { bridge->onShowFailedCallback(error); });
}

void SHADSDK::SetBannerLayoutGravity(int32_t gravity) { CallLibrary("setBannerLayoutGravity", gravity); }

void SHADSDK::ShowBannerAd() { CallLibrary("showBannerAd"); }

void SHADSDK::HideBannerAd() { CallLibrary("hideBannerAd"); }

void SHADSDK::SetBannerListener(ISHADSDKBannerCallback* listener) {
  // Setting a listener creates the bridge if there is none yet; without an engine the listener is
  // dropped.
  if (SHADSDK* bridge = instance()) bridge->bannerListener = listener;
}

// Being shown does not settle the request; the success action waits for onADCloseCallback.
void SHADSDK::onShowSuccessCallback(std::string_view) {}

void SHADSDK::onShowFailedCallback(std::string_view) {
  engine::Log::Info("onShowFailedCallback");
  if (failAction) {
    // A copy: the action may start the next advert, which replaces the stored pair.
    AdAction action = failAction;
    action();
  } else {
    engine::Log::Warning("onShowFailedCallback - failAction is null");
  }
}

void SHADSDK::onADCompleteCallback(std::string_view) { engine::Log::Info("onADCompleteCallback"); }

void SHADSDK::onADClickCallback(std::string_view) { engine::Log::Info("onADClickCallback"); }

void SHADSDK::onADCloseCallback(std::string_view) {
  engine::Log::Info("onADCloseCallback");
  if (successAction) {
    // Copied for the same reason as the fail action: replacing the stored function while it runs
    // would destroy the code being executed.
    AdAction action = successAction;
    action();
  }
}

void SHADSDK::onBannerLoadedCallback(std::string_view) {}

void SHADSDK::onBannerShowCallback(std::string_view text) {
  if (bannerListener) bannerListener->onBannerShow(text);
}

void SHADSDK::onBannerCloseCallback(std::string_view text) {
  if (bannerListener) bannerListener->onBannerClose(text);
}

void SHADSDK::onBannerErrorCallback(std::string_view text) {
  if (bannerListener) bannerListener->onBannerError(text);
}

bool SHADSDK::OnMessage(std::string_view method, std::string_view argument) {
  using Handler = void (SHADSDK::*)(std::string_view);
  // Names are compared exactly, including case, so each entry must match the library's spelling.
  static constexpr std::array<std::pair<std::string_view, Handler>, 9> kCallbacks{{
      {"onShowSuccessCallback", &SHADSDK::onShowSuccessCallback},
      {"onShowFailedCallback", &SHADSDK::onShowFailedCallback},
      {"onADCompleteCallback", &SHADSDK::onADCompleteCallback},
      {"onADClickCallback", &SHADSDK::onADClickCallback},
      {"onADCloseCallback", &SHADSDK::onADCloseCallback},
      {"onBannerLoadedCallback", &SHADSDK::onBannerLoadedCallback},
      {"onBannerShowCallback", &SHADSDK::onBannerShowCallback},
      {"onBannerCloseCallback", &SHADSDK::onBannerCloseCallback},
      {"onBannerErrorCallback", &SHADSDK::onBannerErrorCallback},
  }};
  for (const auto& [name, handler] : kCallbacks)
    if (name == method) {
      (this->*handler)(argument);
      return true;
    }
  // False tells the caller that no handler here knows the name.
  return false;
}

}  // namespace com::lumora::stagehand::plugin
