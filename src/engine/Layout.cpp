/*
 * Computes where screen objects land, and uses the same geometry for drawing order, taps and
 * scrolling. A rectangle is worked out from the root down: each level places itself in its
 * parent's unscaled space and passes on one combined scale and move. PlaceAll walks the scenes
 * that way into a flat list, which HitTest and ScrollAt read backwards to meet the topmost object
 * first. Nothing is cached, so every query sees the current layout and pays for a new walk.
 */
#include "engine/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/UI.h"

namespace engine {
namespace {

// A rectangle in its parent's unscaled space and the scale-and-move that takes that space to
// design pixels; children are laid out in `local` and share the mapping, as scale applies to them
// too.
struct Frame {
  Rect local;
  float sx = 1.0f, sy = 1.0f, tx = 0.0f, ty = 0.0f;

  Rect World() const {
    Rect r{local.x * sx + tx, local.y * sy + ty, local.width * sx, local.height * sy};
    // A mirroring scale turns the rectangle over; it still covers the same pixels.
    if (r.width < 0) r.x += r.width, r.width = -r.width;
    if (r.height < 0) r.y += r.height, r.height = -r.height;
    return r;
  }
};

Frame ScreenFrame() { return Frame{DesignScreen()}; }

Frame ChildFrame(const Frame& parent, const SceneObject& object) {
  auto* rect = object.GetComponent<RectTransform>();
  // Without a RectTransform the parent's frame passes through whole, and the object's own local
  // scale is not applied.
  if (!rect) return parent;
  Frame f = parent;
  f.local = rect->RectIn(parent.local);
  const Vector3 scale = object.LocalScale();
  if (scale.x != 1.0f || scale.y != 1.0f) {
    // Scaling about the pivot: p -> (p - pivot) * s + pivot, then the parent's mapping.
    const float px = f.local.x + rect->Pivot().x * f.local.width;
    const float py = f.local.y + rect->Pivot().y * f.local.height;
    // The parent's mapping applied to p * s + pivot * (1 - s) gives this move. With an identity
    // parent, a pivot at x = 320 and a scale of 0.5, tx is 160 and sx 0.5: x = 320 stays at 320,
    // and x = 0 lands on 160.
    f.tx = parent.sx * px * (1.0f - scale.x) + parent.tx;
    f.ty = parent.sy * py * (1.0f - scale.y) + parent.ty;
    f.sx = parent.sx * scale.x;
    f.sy = parent.sy * scale.y;
  }
  return f;
}

// Recurses to the root first, then applies each object on the way back. Active state is not looked
// at, so an inactive object has a rectangle too.
Frame FrameOf(const SceneObject& object) {
  return ChildFrame(object.Parent() ? FrameOf(*object.Parent()) : ScreenFrame(), object);
}

float GroupAlpha(const SceneObject& object) {
  float alpha = 1.0f;
  for (auto* group : object.GetComponents<CanvasGroup>())
    if (group->Enabled()) alpha *= group->Alpha();
  return alpha;
}

// Rectangles that do not meet give a zero width or height, and Inside() then rejects every point.
Rect Intersect(const Rect& a, const Rect& b) {
  const float x = std::max(a.x, b.x);
  const float y = std::max(a.y, b.y);
  const float right = std::min(a.x + a.width, b.x + b.width);
  const float bottom = std::min(a.y + a.height, b.y + b.height);
  return {x, y, std::max(0.0f, right - x), std::max(0.0f, bottom - y)};
}

bool Scrolls(const SceneObject& object) {
  auto* scroll = object.GetComponent<ScrollRect>();
  return scroll && scroll->Enabled();
}

void Place(SceneObject& object, const Frame& parent, float parentAlpha, const Rect& clip,
           std::vector<PlacedObject>& out) {
  // Returning here drops the whole subtree, so no child of an inactive object is placed.
  if (!object.IsAlive() || !object.ActiveInHierarchy()) return;
  const Frame frame = ChildFrame(parent, object);
  const float alpha = parentAlpha * GroupAlpha(object);
  const Rect rect = frame.World();
  out.push_back({&object, rect, alpha, clip});
  // The narrowed clip goes to the children only; the list itself keeps the clip of the lists
  // around it.
  const Rect inner = Scrolls(object) ? Intersect(clip, rect) : clip;
  for (SceneObject* child : object.Children()) Place(*child, frame, alpha, inner, out);
}

// The right and bottom edges are excluded, so two rectangles that touch never both hold a point on
// their shared edge.
bool Inside(const Rect& r, Vector2 p) {
  return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

bool HasClickHandler(const SceneObject& object) {
  for (auto& c : object.AllComponents())
    if (c->IsAlive() && c->Enabled() && dynamic_cast<IPointerClickHandler*>(c.get())) return true;
  return false;
}

}  // namespace

Rect DesignScreen() { return {0.0f, 0.0f, kDesignWidth, kDesignHeight}; }

// With a parent 640 wide, full-stretch anchors, a size delta of -40, a centred pivot and no
// offset, the width is 600, the pivot lands on 320 and the left edge on 320 - 0.5 * 600 = 20.
Rect RectTransform::RectIn(Rect parent) const {
  const float minX = parent.x + anchorMin_.x * parent.width;
  const float maxX = parent.x + anchorMax_.x * parent.width;
  const float minY = parent.y + anchorMin_.y * parent.height;
  const float maxY = parent.y + anchorMax_.y * parent.height;
  const float width = maxX - minX + sizeDelta_.x;
  const float height = maxY - minY + sizeDelta_.y;
  const float pivotX = minX + (maxX - minX) * pivot_.x + anchoredPosition_.x;
  const float pivotY = minY + (maxY - minY) * pivot_.y + anchoredPosition_.y;
  return {pivotX - pivot_.x * width, pivotY - pivot_.y * height, width, height};
}

Rect WorldRect(const SceneObject& object) { return FrameOf(object).World(); }

// ---------------------------------------------------------------------------------------------
// Letter-boxing

Vector2 LetterBox::ToDesign(Vector2 p) const {
  // An empty fit has zero scales; there is no design point to give, and dividing would yield
  // infinities or NaN.
  if (scaleX <= 0 || scaleY <= 0) return {};
  return {(p.x - content.x) / scaleX, (p.y - content.y) / scaleY};
}

Vector2 LetterBox::ToWindow(Vector2 p) const { return {content.x + p.x * scaleX, content.y + p.y * scaleY}; }

Rect LetterBox::ToWindow(Rect r) const {
  const Vector2 origin = ToWindow(Vector2{r.x, r.y});
  return {origin.x, origin.y, r.width * scaleX, r.height * scaleY};
}

bool LetterBox::Contains(Vector2 p) const { return Inside(content, p); }

LetterBox FitViewport(int windowWidth, int windowHeight, Rect viewport) {
  LetterBox box;
  if (windowWidth < 1 || windowHeight < 1) {
    box.scaleX = box.scaleY = 0.0f;
    return box;
  }
  const auto w = static_cast<float>(windowWidth);
  const auto h = static_cast<float>(windowHeight);
  // Camera viewports count from the bottom; the window counts from the top.
  box.content = {viewport.x * w, (1.0f - viewport.y - viewport.height) * h, viewport.width * w, viewport.height * h};
  // Each axis has its own scale, so a viewport of other proportions stretches the design.
  box.scaleX = box.content.width / kDesignWidth;
  box.scaleY = box.content.height / kDesignHeight;
  // Sub-pixel slivers from rounding are not bands.
  constexpr float kSliver = 0.01f;
  const Rect& c = box.content;
  const float top = c.y, bottom = h - (c.y + c.height), left = c.x, right = w - (c.x + c.width);
  // The top and bottom bands span the full window width, while the side bands are only as high as
  // the content, so the corners are not covered twice.
  if (top > kSliver) box.bands.push_back({0.0f, 0.0f, w, top});
  if (bottom > kSliver) box.bands.push_back({0.0f, c.y + c.height, w, bottom});
  if (left > kSliver) box.bands.push_back({0.0f, c.y, left, c.height});
  if (right > kSliver) box.bands.push_back({c.x + c.width, c.y, right, c.height});
  return box;
}

LetterBox FitDesign(int windowWidth, int windowHeight) {
  // Sizes below 1 must leave before the divisions by w and h below.
  if (windowWidth < 1 || windowHeight < 1) return FitViewport(windowWidth, windowHeight, {});
  const auto w = static_cast<float>(windowWidth);
  const auto h = static_cast<float>(windowHeight);
  // The tighter axis decides. A 1280x1136 window gives min(2, 1) = 1, so the design takes half the
  // width, starts at a quarter of it, and leaves a band of 320 pixels on either side.
  const float scale = std::min(w / kDesignWidth, h / kDesignHeight);
  const float fw = kDesignWidth * scale / w, fh = kDesignHeight * scale / h;
  return FitViewport(windowWidth, windowHeight, {(1.0f - fw) * 0.5f, (1.0f - fh) * 0.5f, fw, fh});
}

// ---------------------------------------------------------------------------------------------
// Draw order and hit testing

std::vector<PlacedObject> PlaceAll(Engine& engine) {
  std::vector<PlacedObject> out;
  for (Scene* scene : engine.LoadedScenes())
    for (SceneObject* root : scene->Roots()) Place(*root, ScreenFrame(), 1.0f, DesignScreen(), out);
  return out;
}

bool CatchesTaps(const SceneObject& object) {
  for (auto& c : object.AllComponents()) {
    if (!c->IsAlive() || !c->Enabled()) continue;
    if (dynamic_cast<const Selectable*>(c.get())) return true;
    if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->RaycastTarget()) return true;
  }
  return false;
}

SceneObject* HitTest(Engine& engine, Vector2 designPoint) {
  const auto placed = PlaceAll(engine);
  // The first match from the back is the one drawn last, hence on top. The point must lie in the
  // clip as well, or rows scrolled out of a list would still take taps.
  for (auto it = placed.rbegin(); it != placed.rend(); ++it)
    if (Inside(it->rect, designPoint) && Inside(it->clip, designPoint) && CatchesTaps(*it->object) &&
        TapReaches(*it->object))
      return it->object;
  return nullptr;
}

ScrollRect* ScrollAt(Engine& engine, Vector2 designPoint) {
  const auto placed = PlaceAll(engine);
  for (auto it = placed.rbegin(); it != placed.rend(); ++it)
    if (Scrolls(*it->object) && Inside(Intersect(it->rect, it->clip), designPoint))
      return it->object->GetComponent<ScrollRect>();
  return nullptr;
}

// Offset and anchored y are reset together, because MaxOffset() relies on the content standing
// exactly offset_ above the viewport's top.
void ScrollRect::SetContent(SceneObject* content) {
  content_ = content;
  offset_ = 0.0f;
  if (!content) return;
  RectTransform& layout = RectOf(*content);
  layout.SetAnchoredPosition({layout.AnchoredPosition().x, 0.0f});
}

// Subtracting the offset cancels the current scroll, so the result is the same wherever the list
// stands. A viewport at y = 100, 400 high and scrolled by 50 has its content top at 50; a lowest
// child ending at 650 reaches 600, which leaves 200 to scroll. Only direct children are measured.
float ScrollRect::MaxOffset() const {
  SceneObject* content = content_.Get();
  if (!content) return 0.0f;
  const Rect viewport = WorldRect(Owner());
  // The content's top is the viewport's top less the offset; its extent is its lowest child.
  const float top = viewport.y - offset_;
  float reach = 0.0f;
  for (SceneObject* child : content->Children()) {
    if (!child->IsAlive() || !child->ActiveSelf()) continue;
    const Rect r = WorldRect(*child);
    reach = std::max(reach, r.y + r.height - top);
  }
  return std::max(0.0f, reach - viewport.height);
}

void ScrollRect::ScrollTo(float offset) {
  SceneObject* content = content_.Get();
  // MaxOffset() runs before offset_ is assigned, while the old offset still matches the content's
  // position. The position is then written negated, since y runs downwards and scrolling on moves
  // the content up.
  offset_ = content ? std::clamp(offset, 0.0f, MaxOffset()) : 0.0f;
  if (!content) return;
  RectTransform& layout = RectOf(*content);
  const Vector2 at = layout.AnchoredPosition();
  if (at.y != -offset_) layout.SetAnchoredPosition({at.x, -offset_});
}

SceneObject* TapAt(Engine& engine, Vector2 designPoint) {
  SceneObject* hit = HitTest(engine, designPoint);
  // Climbs from the hit object and stops at the first handler, so handlers further up do not get
  // the tap.
  for (SceneObject* o = hit; o; o = o->Parent())
    if (HasClickHandler(*o)) {
      Tap(*o);
      break;
    }
  return hit;
}

// With top 10, spacing 5 and heights 50 and 30, the rows start at 10 and 65. An inactive child
// takes neither height nor spacing, so the rows below close the gap.
void ColumnLayout::Arrange() {
  float y = top_;
  for (SceneObject* child : Owner().Children()) {
    if (!child->ActiveSelf()) continue;
    auto* layout = child->GetComponent<RectTransform>();
    if (!layout) continue;
    // Row() pins both vertical anchors to one edge, which makes the size delta the height itself;
    // it writes the same value back, so arranging again changes nothing.
    const float height = layout->SizeDelta().y;
    Row(*child, y, height, sideInset_);
    y += height + spacing_;
  }
}

// ---------------------------------------------------------------------------------------------
// Template helpers

RectTransform& RectOf(SceneObject& object) {
  if (auto* rect = object.GetComponent<RectTransform>()) return *rect;
  return *object.AddComponent<RectTransform>();
}

RectTransform& Stretch(SceneObject& object, Insets insets) {
  RectTransform& r = RectOf(object);
  r.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  // Centred pivot, so that a scale grows the object about its middle.
  r.SetPivot(Align::Center);
  // Unequal insets shift the centre by half their difference: left 10 and right 30 in a parent 640
  // wide give a width of 600 centred on 310, so from 10 to 610.
  r.SetAnchoredPosition({(insets.left - insets.right) * 0.5f, (insets.top - insets.bottom) * 0.5f});
  r.SetSizeDelta({-(insets.left + insets.right), -(insets.top + insets.bottom)});
  return r;
}

RectTransform& Box(SceneObject& object, Vector2 align, Vector2 size, Vector2 offset) {
  RectTransform& r = RectOf(object);
  // Equal anchors mark a box of no size, so the size delta is the whole size.
  r.SetAnchors(align, align);
  r.SetPivot(align);
  r.SetAnchoredPosition(offset);
  r.SetSizeDelta(size);
  return r;
}

RectTransform& Row(SceneObject& object, float top, float height, float sideInset) {
  RectTransform& r = RectOf(object);
  // The sign of `top` picks the parent edge to count from. In a parent 1136 high, a top of -100
  // with height 100 covers 1036 to 1136. The pivot stays on the row's top edge in both cases.
  const float edge = top < 0 ? 1.0f : 0.0f;
  r.SetAnchors({0.0f, edge}, {1.0f, edge});
  r.SetPivot({0.5f, 0.0f});
  r.SetAnchoredPosition({0.0f, top});
  r.SetSizeDelta({-2.0f * sideInset, height});
  return r;
}

void VerticalList(const std::vector<SceneObject*>& objects, float top, float height, float spacing, float width) {
  float y = top;
  for (SceneObject* o : objects) {
    // A null entry is skipped and leaves no gap.
    if (!o) continue;
    if (width > 0)
      Box(*o, Align::Top, {width, height}, {0.0f, y});
    else
      Row(*o, y, height);
    y += height + spacing;
  }
}

}  // namespace engine
