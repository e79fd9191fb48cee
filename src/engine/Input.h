#pragma once
// Pointer and keyboard input fed by the host. Presses and releases are queued and applied in
// phase 1 of the next frame; "down" and "up" read true for that one frame only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "engine/Math.h"
#include "engine/OwnerScope.h"

namespace engine {

class Engine;

enum class KeyCode { Escape, Return, Space, Backspace, Tab, UpArrow, DownArrow, LeftArrow, RightArrow, Menu };

class Input {
 public:
  explicit Input(Engine& engine);
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input();

  // The host's input for that engine, or nullptr when none is plugged in.
  static Input* Of(Engine& engine);

  // Host side: a pointer (touch or mouse button) goes down, moves, or comes up at a position.
  void Press(Vector2 position);
  void Move(Vector2 position);
  void Release(Vector2 position);
  void KeyDown(KeyCode key);
  void KeyUp(KeyCode key);

  // Game side.
  bool PointerDown() const;
  bool PointerHeld() const { return held_; }
  bool PointerUp() const;
  Vector2 PointerPosition() const { return position_; }
  bool GetKeyDown(KeyCode key) const;
  bool GetKey(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;

 private:
  struct KeyState {
    bool held = false;
    int64_t downFrame = -1;
    int64_t upFrame = -1;
  };
  int64_t Frame() const;
  void Queue(std::function<void()> apply);

  Engine& engine_;
  bool held_ = false;
  Vector2 position_;
  int64_t downFrame_ = -1;
  int64_t upFrame_ = -1;
  std::map<KeyCode, KeyState> keys_;
  // Queued input may outlive this object when the host drops it first; ends before the state it writes.
  OwnerScope scope_;
};

}  // namespace engine
