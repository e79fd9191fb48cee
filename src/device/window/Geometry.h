#pragma once
// Where an object is on the design screen (640 x 1136, origin top left, y down).
#include <optional>

#include "engine/Math.h"

namespace engine {
class SceneObject;
class Engine;
}

namespace device::window {

inline constexpr engine::Vector2 kDesignSize{640.0f, 1136.0f};

// The object's rectangle in design units, or nothing for an object that has no place on screen.
std::optional<engine::Rect> DesignRect(const engine::SceneObject& object);
// The topmost object that takes a tap at the design point, or nullptr.
engine::SceneObject* HitTest(engine::Engine& engine, engine::Vector2 designPoint);

}  // namespace device::window
