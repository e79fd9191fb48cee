/*
 * Turns host calls into closures that the engine runs later, and answers the game's questions from
 * the state they leave. A press or release stamps the current frame number, and the queries
 * compare that stamp with Frame(), so nothing has to be cleared when a frame ends.
 */
#include "engine/Input.h"

#include "engine/Engine.h"

namespace engine {

Input::Input(Engine& engine) : engine_(engine) {}

Input::~Input() = default;

Input* Input::Of(Engine& engine) { return engine.Services().input; }

int64_t Input::Frame() const { return engine_.Time().frameCount; }

// Each host call becomes input of the next frame, applied in the order the host made them.
void Input::Queue(std::function<void()> apply) {
  engine_.QueueInput(scope_, std::move(apply));
}

void Input::Press(Vector2 position) {
  Queue([this, position] {
    held_ = true;
    position_ = position;
    downFrame_ = Frame();
  });
}

void Input::Move(Vector2 position) {
  Queue([this, position] { position_ = position; });
}

void Input::Release(Vector2 position) {
  Queue([this, position] {
    // A release with no press held changes nothing, not even the position, so it never reads as
    // PointerUp().
    if (!held_) return;
    held_ = false;
    position_ = position;
    upFrame_ = Frame();
  });
}

void Input::KeyDown(KeyCode key) {
  Queue([this, key] {
    KeyState& k = keys_[key];
    // A repeated key-down while the key is held keeps the first stamp, so GetKeyDown() is true
    // once per hold.
    if (k.held) return;
    k.held = true;
    k.downFrame = Frame();
  });
}

void Input::KeyUp(KeyCode key) {
  Queue([this, key] {
    KeyState& k = keys_[key];
    if (!k.held) return;
    k.held = false;
    k.upFrame = Frame();
  });
}

bool Input::PointerDown() const { return downFrame_ == Frame(); }
bool Input::PointerUp() const { return upFrame_ == Frame(); }

bool Input::GetKeyDown(KeyCode key) const {
  // A lookup by find leaves the map unchanged; a key without an entry reads as not pressed.
  auto it = keys_.find(key);
  return it != keys_.end() && it->second.downFrame == Frame();
}

bool Input::GetKey(KeyCode key) const {
  auto it = keys_.find(key);
  return it != keys_.end() && it->second.held;
}

bool Input::GetKeyUp(KeyCode key) const {
  auto it = keys_.find(key);
  return it != keys_.end() && it->second.upFrame == Frame();
}

}  // namespace engine
