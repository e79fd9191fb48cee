#pragma once
// Watches the application going to the background and coming back, and runs the actions bound
// to those moments.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/ListenerWrap.h"
#include "framework/Singleton.h"

namespace com::lumora::stagehand {

class SHAppState : public SingletonComponent<SHAppState> {
  SN_COMPONENT(SHAppState)
 public:
  using Action = std::function<void()>;

  // Makes sure the watcher exists; nothing else.
  void Initialize() {}
  // One action per name; binding a name again replaces its action.
  void BindEvent_OnGameInBackgroud(Action action, std::string name);
  void BindEvent_OnGameIsFocused(Action action, std::string name);
  // Removes the name from both lists.
  void UnBindEvent(std::string_view name);

  void OnGameInBackgroud(int32_t key, const EventArgs& parameters);
  void OnGameIsFocused(int32_t key, const EventArgs& parameters);

  bool IsPause() const { return isPause; }
  bool IsFocus() const { return isFocus; }
  size_t BackgroundBindingCount() const { return OnGameInBackgroudEvents.size(); }
  size_t FocusBindingCount() const { return OnGameIsFocusedEvents.size(); }

  void OnCreate() override;
  void OnPause(bool paused) override;
  void OnFocus(bool focused) override;
  void OnDestroyed() override;

 private:
  // Kept in binding order; a list is short.
  using Bindings = std::vector<std::pair<std::string, Action>>;
  static void Bind(Bindings& bindings, Action action, std::string name);
  static void RunAll(const Bindings& bindings);

  bool isPause = false;
  bool isFocus = true;
  Bindings OnGameInBackgroudEvents;
  Bindings OnGameIsFocusedEvents;
};

}  // namespace com::lumora::stagehand
