#pragma once
// The desktop window: an SDL window (or an off-screen picture of the same size) that draws the
// scene graph every frame, turns mouse, touch and keys into taps and the player's actions, and
// takes screenshots of what it shows.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "device/window/SceneDrawer.h"
#include "engine/Math.h"

namespace engine {
class Engine;
class SceneObject;
class Texture;
class InputField;
class Screen;
}  // namespace engine

namespace device::window {

// What the player asks for with keys and clicks beyond tapping controls; the game decides what
// each means now.
class IWindowActions {
 public:
  virtual ~IWindowActions() = default;
  // Enter, Space, or a click that reaches no control.
  virtual void Advance() = 0;
  // Ctrl held and let go.
  virtual void Skip(bool held) = 0;
  virtual void ToggleAuto() = 0;
  // Esc: the menu, or closing the open dialog.
  virtual void Escape() = 0;
  // The mouse wheel turned up.
  virtual void Backlog() = 0;
  virtual void QuickSave() = 0;
  virtual void QuickLoad() = 0;
  // The close button of the advert cover.
  virtual void CloseAdvert() = 0;
  // A tap reached this object (already queued to the engine).
  virtual void Tapped(engine::SceneObject& /*target*/) {}
};

struct WindowOptions {
  int width = 540;
  int height = 960;
  // Drawn into a picture in memory with the software renderer: no display needed.
  bool offscreen = false;
  std::string title = "starnotes";
};

// "540x960" to a size; nothing for anything else or a side below 1 or above 16384.
std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text);

class GameWindow {
 public:
  // Nothing, with the reason in *error, when SDL has no display (or no renderer) to give.
  static std::unique_ptr<GameWindow> Open(const WindowOptions& options, std::string* error = nullptr);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Handles the events waiting: taps go to the engine through the hit test, keys to the actions.
  // False once the player closed the window.
  bool PumpEvents(engine::Engine& engine, IWindowActions& actions);
  // One frame of the scene graph with the overlay on top, shown at once; a frame that would look
  // as the last one shown is not drawn again (false), so an idle game costs little.
  enum class Redraw { IfChanged, Always };
  bool Draw(engine::Engine& engine, const Overlay& overlay = {}, Redraw redraw = Redraw::IfChanged);
  // The picture of the scene graph now, of the window's size.
  std::shared_ptr<engine::Texture> Capture(engine::Engine& engine, const Overlay& overlay = {});
  bool Screenshot(const std::filesystem::path& path, engine::Engine& engine, const Overlay& overlay = {});
  // The screen's captures (the share picture, save thumbnails) are what this window shows, while
  // it has the screen's size (a window in memory keeps its own when the screen changes). The
  // window outlives the screen's use of it.
  void PaintCapturesOf(engine::Engine& engine, engine::Screen& screen);

  // As if the player did it: queued as window events, handled by the next PumpEvents.
  void PushClick(int x, int y);
  void PushPress(int x, int y);
  void PushRelease(int x, int y);
  // Key names as SDL spells them ("Return", "Escape", "F5", "A", "Left Ctrl").
  bool PushKey(const std::string& name);
  // A wheel notch up (positive) or down, at where the mouse was last moved to: it scrolls the
  // list under the mouse, or opens the backlog upwards elsewhere.
  void PushWheel(int dy);
  // The mouse moved to the window point (held down after PushPress, it drags a list).
  void PushMove(int x, int y);
  void PushText(const std::string& text);

  int Width() const;
  int Height() const;
  const engine::LetterBox& CurrentLetterBox() const { return drawer_->LastLetterBox(); }
  bool Offscreen() const;

 private:
  struct Impl;
  explicit GameWindow(std::unique_ptr<Impl> impl);
  void PointerDown(engine::Engine& engine, float x, float y);
  void PointerUp(engine::Engine& engine, IWindowActions& actions, float x, float y);
  void PointerMoved(float x, float y);
  void Wheel(engine::Engine& engine, IWindowActions& actions, int dy);
  void Focus(engine::InputField* field);
  void TypeInto(const std::string& text, bool erase);
  float OutputScale() const;
  void ReportSize(engine::Engine& engine);

  std::unique_ptr<Impl> impl_;
  std::unique_ptr<SceneDrawer> drawer_;
  Overlay lastOverlay_;
  uint64_t shown_ = 0;  // the look of the frame on screen
  bool exposed_ = true;  // the window system lost what was shown
};

}  // namespace device::window
