/*
 * Places objects by walking up the parent chain, then uses those rectangles to find what lies
 * under a point. HitTest tries active objects in depth-first scene order, and each later match
 * replaces the earlier one.
 */
#include "device/window/Geometry.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/UI.h"

namespace device::window {

std::optional<engine::Rect> DesignRect(const engine::SceneObject& object) {
  engine::Rect parent{0, 0, kDesignSize.x, kDesignSize.y};
  if (const engine::SceneObject* up = object.Parent())
    if (auto r = DesignRect(*up)) parent = *r;
  const auto* graphic = object.GetComponent<engine::Graphic>();
  if (!graphic) return parent;
  const engine::Vector2 size = graphic->Size();
  const engine::Vector3 p = object.LocalPosition();
  // LocalPosition counts from the parent's centre with y up, hence the minus. A 100 x 50 graphic
  // at (0, 100) under the bare screen gets x = 320 - 50 = 270 and y = 568 - 100 - 25 = 443.
  return engine::Rect{parent.x + parent.width / 2 + p.x - size.x / 2, parent.y + parent.height / 2 - p.y - size.y / 2,
                      size.x, size.y};
}

namespace {
bool Contains(const engine::Rect& r, engine::Vector2 p) {
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}
void Collect(engine::SceneObject& object, engine::Vector2 point, engine::SceneObject*& found) {
  if (!object.ActiveInHierarchy()) return;
  if (auto* s = object.GetComponent<engine::Selectable>(); s && s->IsActiveAndEnabled())
    if (auto r = DesignRect(object); r && Contains(*r, point) && engine::TapReaches(object)) found = &object;
  // Children come after their parent, so a matching child wins over it.
  for (auto* child : object.Children()) Collect(*child, point, found);
}
}  // namespace

engine::SceneObject* HitTest(engine::Engine& engine, engine::Vector2 point) {
  engine::SceneObject* found = nullptr;
  for (auto* scene : engine.LoadedScenes())
    for (auto* root : scene->Roots()) Collect(*root, point, found);
  return found;
}

}  // namespace device::window
