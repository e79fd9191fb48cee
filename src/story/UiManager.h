#pragma once
// The engine's own UI (message window, choices): open or closed, its status, and whether the
// game's menu buttons may show over it.
namespace story {

enum class UiStatus { Default, Backlog, Hide, View };

class UiManager {
 public:
  void Open();
  void Close();
  bool IsOpen() const { return open_; }

  UiStatus Status() const { return status_; }
  void SetStatus(UiStatus status) { status_ = status; }

  // Menu buttons may show while the UI is open and nobody has hidden them.
  bool IsShowingMenuButton() const { return open_ && showMenuButton_; }
  void SetShowingMenuButton(bool shown) { showMenuButton_ = shown; }

 private:
  bool open_ = false;
  bool showMenuButton_ = true;
  UiStatus status_ = UiStatus::Default;
};

}  // namespace story
