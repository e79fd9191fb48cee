/*
 * Turns the platform's pause and focus callbacks into hub events, and those events into calls of
 * the bound actions. OnFocus sends the event on the kernel layer, and the subscriptions made in
 * OnCreate bring it back to this object's two handlers, which log it and run their list. The lists
 * are changed by the bind and unbind calls and emptied in OnDestroyed.
 */
#include "framework/SHAppState.h"

#include <algorithm>

#include "engine/Log.h"
#include "framework/GameEventMgr.h"

namespace com::lumora::stagehand {

using Layer = TEventLayer::LayerEnum;

void SHAppState::OnCreate() {
  auto& hub = GameEventMgr::Instance();
  (void)hub.Subscribe(TGlobalEvents::APP_ISBACKGROUND, OnEvent::Bind<&SHAppState::OnGameInBackgroud>(this),
                      Layer::KERNEL_EVT);
  (void)hub.Subscribe(TGlobalEvents::APP_ISFOCUS, OnEvent::Bind<&SHAppState::OnGameIsFocused>(this),
                      Layer::KERNEL_EVT);
}

void SHAppState::OnDestroyed() {
  SingletonComponent<SHAppState>::OnDestroyed();
  auto& hub = GameEventMgr::Instance();
  // Bind builds a new listener here, yet it equals the subscribed one, because listeners compare
  // by target and method.
  hub.Unsubscribe(TGlobalEvents::APP_ISBACKGROUND, OnEvent::Bind<&SHAppState::OnGameInBackgroud>(this),
                  Layer::KERNEL_EVT);
  hub.Unsubscribe(TGlobalEvents::APP_ISFOCUS, OnEvent::Bind<&SHAppState::OnGameIsFocused>(this),
                  Layer::KERNEL_EVT);
  OnGameInBackgroudEvents.clear();
  OnGameIsFocusedEvents.clear();
}

void SHAppState::OnPause(bool paused) { isPause = paused; }

// A pause followed by loss of focus sends APP_ISBACKGROUND; focus regained while still paused
// sends APP_ISFOCUS. Losing focus without a pause changes only isFocus.
void SHAppState::OnFocus(bool focused) {
  isFocus = focused;
  // Only while the pause is still reported: the platform pauses before the focus goes and gives
  // the focus back before the pause ends.
  if (!isPause) return;
  GameEventMgr::Instance().Send(focused ? TGlobalEvents::APP_ISFOCUS : TGlobalEvents::APP_ISBACKGROUND,
                                Layer::KERNEL_EVT, {});
}

void SHAppState::OnGameInBackgroud(int32_t, const EventArgs&) {
  engine::Log::Info("SHAppState", "应用切入到了后台");
  RunAll(OnGameInBackgroudEvents);
}

void SHAppState::OnGameIsFocused(int32_t, const EventArgs&) {
  engine::Log::Info("SHAppState", "应用回到了前台");
  RunAll(OnGameIsFocusedEvents);
}

void SHAppState::Bind(Bindings& bindings, Action action, std::string name) {
  // A replaced action keeps its old place in the running order.
  auto it = std::find_if(bindings.begin(), bindings.end(), [&](const auto& b) { return b.first == name; });
  if (it != bindings.end())
    it->second = std::move(action);
  else
    bindings.emplace_back(std::move(name), std::move(action));
}

void SHAppState::RunAll(const Bindings& bindings) {
  // An action may bind or unbind others: walk the names as they were and run what is bound now.
  std::vector<std::string> names;
  // The names are copied, since an action that binds or unbinds may move or free the strings in
  // the list. A name first bound during the run waits for the next event.
  names.reserve(bindings.size());
  for (const auto& b : bindings) names.push_back(b.first);
  for (const auto& name : names) {
    auto it = std::find_if(bindings.begin(), bindings.end(), [&](const auto& b) { return b.first == name; });
    if (it == bindings.end() || !it->second) continue;
    // The copy keeps the callable alive while it runs, even when the action unbinds or replaces
    // itself.
    Action action = it->second;
    action();
  }
}

void SHAppState::BindEvent_OnGameInBackgroud(Action action, std::string name) {
  Bind(OnGameInBackgroudEvents, std::move(action), std::move(name));
}

void SHAppState::BindEvent_OnGameIsFocused(Action action, std::string name) {
  Bind(OnGameIsFocusedEvents, std::move(action), std::move(name));
}

void SHAppState::UnBindEvent(std::string_view name) {
  auto matches = [&](const auto& b) { return b.first == name; };
  std::erase_if(OnGameInBackgroudEvents, matches);
  std::erase_if(OnGameIsFocusedEvents, matches);
}

}  // namespace com::lumora::stagehand
