#pragma once
// `starnotes play` in a desktop window, and what the window's keys and clicks mean in this game
// (shared with the session runner's window commands).
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/Host.h"
#include "device/window/GameWindow.h"

namespace app {

class SessionRecorder;

struct WindowPlayOptions {
  int width = 540;
  int height = 960;
  std::string label;  // as PlayInTerminal takes it
  std::filesystem::path record;
};

// Whether a window can be opened here (a display is set).
bool DisplayAvailable();

// Plays in a window until it is closed; 2 when no window can be opened or the start label or row
// does not exist (the reason on err).
int PlayInWindow(const HostOptions& options, const WindowPlayOptions& play, std::ostream& out, std::ostream& err);

// The player's window actions on the running game.
class GameWindowActions : public device::window::IWindowActions {
 public:
  GameWindowActions(Host& host, SessionRecorder* recorder) : host_(host), recorder_(recorder) {}

  void Advance() override;
  void Skip(bool held) override;
  void ToggleAuto() override;
  void Escape() override;
  void Backlog() override;
  void QuickSave() override;
  void QuickLoad() override;
  void CloseAdvert() override;
  void Tapped(engine::SceneObject& target) override;

  // What the window lays over the game now: the advert, the banner, the backlog.
  device::window::Overlay Overlay() const;
  // What the last action said, for a transcript ("" when it said nothing).
  std::string TakeMessage();

 private:
  void Say(std::string message) { message_ = std::move(message); }
  void Record(const std::string& command, int frames = 1);

  Host& host_;
  SessionRecorder* recorder_;
  bool backlogShown_ = false;
  std::string message_;
};

// "tap Type.field" for the control a field of a live component holds, or "" when none does.
std::string TapCommandFor(engine::Engine& engine, const engine::SceneObject& target);

}  // namespace app
