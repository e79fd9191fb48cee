#pragma once
// Screen geometry: the rectangle of a screen object, where the design screen lands in a window,
// the order objects are drawn in and what a pointer hits.
//
// Design space is the portrait phone screen of kDesignWidth x kDesignHeight pixels, origin at the
// TOP LEFT corner, x to the right and y DOWNWARDS (as window pixels run). Anchors and pivots use
// the same directions: (0, 0) is the top left of the parent's rectangle, (1, 1) its bottom right.
//
// A RectTransform places its object within the parent's rectangle:
//   the anchors mark a box in the parent (anchorMin to anchorMax, as fractions of it);
//   the object's size is that box's size plus sizeDelta;
//   its pivot (fractions of its own size) sits at the point of the anchor box given by the same
//   pivot fractions, moved by anchoredPosition.
// So equal anchors give a box of size sizeDelta pinned to one point of the parent, and anchors
// (0,0)-(1,1) with sizeDelta (-2m,-2m) give the parent inset by m on every side. The object's
// local scale (x, y) then scales the rectangle about its pivot, and its children with it.
// An object without a RectTransform has its parent's rectangle; a root has the design screen.
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Engine;
class SceneObject;

inline constexpr float kDesignWidth = 640.0f;
inline constexpr float kDesignHeight = 1136.0f;
// The advert banner's band at the bottom (or top) edge of the design screen; what the player must
// reach stands clear of it.
inline constexpr float kBannerHeight = 100.0f;
// The offset from the bottom (Box with a bottom alignment) of a control that stands just above it.
inline constexpr float kAboveBanner = -(kBannerHeight + 24.0f);
// Plain fills of the placeholder screens until there is art: dark, so that white texts read on
// them. A full screen's background, and the darker one of a story view or a tab.
inline constexpr Color kScreenFill{0.20f, 0.16f, 0.30f, 1.0f};
inline constexpr Color kPanelFill{0.14f, 0.12f, 0.22f, 1.0f};
// {0, 0, kDesignWidth, kDesignHeight}.
Rect DesignScreen();

class RectTransform : public Component {
  SN_COMPONENT(RectTransform)
 public:
  // A full stretch over the parent by default.
  Vector2 AnchorMin() const { return anchorMin_; }
  Vector2 AnchorMax() const { return anchorMax_; }
  Vector2 Pivot() const { return pivot_; }
  Vector2 AnchoredPosition() const { return anchoredPosition_; }
  Vector2 SizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(Vector2 v) { anchorMin_ = v; }
  void SetAnchorMax(Vector2 v) { anchorMax_ = v; }
  void SetAnchors(Vector2 min, Vector2 max) { anchorMin_ = min, anchorMax_ = max; }
  void SetPivot(Vector2 v) { pivot_ = v; }
  void SetAnchoredPosition(Vector2 v) { anchoredPosition_ = v; }
  void SetSizeDelta(Vector2 v) { sizeDelta_ = v; }

  // The rectangle within that parent rectangle, before any scale.
  Rect RectIn(Rect parent) const;

 private:
  Vector2 anchorMin_{0.0f, 0.0f};
  Vector2 anchorMax_{1.0f, 1.0f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_{0.0f, 0.0f};
  Vector2 sizeDelta_{0.0f, 0.0f};
};

// The object's rectangle in design pixels (see the top of this file).
Rect WorldRect(const SceneObject& object);

// Where the design screen lands in a window or device screen, in window pixels (origin at the top
// left, y downwards). The parts of the window it leaves uncovered are the bands, drawn black.
struct LetterBox {
  Rect content;
  // Window pixels per design pixel.
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  // The uncovered strips, where there are any: above, below, left of and right of the content
  // (a fit of the whole design leaves either the first two or the last two).
  std::vector<Rect> bands;

  Vector2 ToDesign(Vector2 windowPoint) const;
  Vector2 ToWindow(Vector2 designPoint) const;
  Rect ToWindow(Rect designRect) const;
  bool Contains(Vector2 windowPoint) const;
};

// The largest centred fit of the design that keeps its proportions. A size below 1 gives an
// empty content rectangle.
LetterBox FitDesign(int windowWidth, int windowHeight);
// The design stretched over a camera viewport (fractions of the window, origin at the BOTTOM
// left as camera viewports have it), as the viewport fitters leave it.
LetterBox FitViewport(int windowWidth, int windowHeight, Rect viewport);

// An active object with its rectangle and its opacity (the product of the alphas of the enabled
// canvas groups on it and above it).
struct PlacedObject {
  SceneObject* object = nullptr;
  Rect rect;
  float alpha = 1.0f;
  // The part of the screen it may be drawn and tapped in: the viewports of the scroll lists it
  // is in (the whole design screen outside them).
  Rect clip{0.0f, 0.0f, kDesignWidth, kDesignHeight};
};

// Every object active in the hierarchy, in draw order: the loaded scenes in order (the scene
// kept across scene changes last), each scene's roots in order, a parent before its children,
// siblings in order. Later entries are drawn over earlier ones.
std::vector<PlacedObject> PlaceAll(Engine& engine);

// Whether the object itself catches a tap when the point falls in its rectangle: it has an enabled
// Button, Toggle, InputField or Slider (interactable or not: a disabled control swallows the tap),
// or an enabled Image or RawImage that is a raycast target. Texts never catch taps.
bool CatchesTaps(const SceneObject& object);

// The topmost object under the design point that catches taps and that a tap can reach (no
// canvas group on it or above it lets taps through), or nullptr.
SceneObject* HitTest(Engine& engine, Vector2 designPoint);

// A tap at the design point: the object HitTest finds, or the nearest object above it with an
// enabled click handler, gets the tap in phase 1 of the next frame (see Tap in UI.h). Returns the
// object hit, or nullptr when the point hits nothing; a hit without a handler (a dialog's dimmer,
// a background) swallows the tap.
SceneObject* TapAt(Engine& engine, Vector2 designPoint);

// A scroll list: its object's rectangle is the viewport, which clips what its children draw and
// where they take taps; the content (a child laid out from the viewport's top) moves up by the
// offset, as far as its active children reach below the viewport's bottom.
class ScrollRect : public Component {
  SN_COMPONENT(ScrollRect)
 public:
  void SetContent(SceneObject* content);
  SceneObject* Content() const { return content_.Get(); }
  // How far the content is moved up: 0 shows its top.
  float Offset() const { return offset_; }
  // How far it can move: 0 while everything fits.
  float MaxOffset() const;
  // Positive shows what lies further down; clamped to 0 .. MaxOffset().
  void ScrollBy(float dy) { ScrollTo(offset_ + dy); }
  void ScrollTo(float offset);
  // A content that shrank (a group folded, rows removed) never leaves the list scrolled past its
  // end; a list at its top has nothing to undo, and is not measured every frame.
  void OnLateUpdate() override {
    if (offset_ > 0.0f) ScrollTo(offset_);
  }

 private:
  Handle<SceneObject> content_;
  float offset_ = 0.0f;
};

// The topmost enabled scroll list whose viewport holds the design point, or nullptr.
ScrollRect* ScrollAt(Engine& engine, Vector2 designPoint);

// Stacks its object's active children top to bottom, each across the full width less the side
// insets and as high as its own layout's size delta says, `spacing` apart after `top`; children
// without a RectTransform are left where they are. Arranges after every frame's updates, and at once
// on Arrange(), for lists whose items come and go (choices, advert tiles).
class ColumnLayout : public Component {
  SN_COMPONENT(ColumnLayout)
 public:
  void SetSpacing(float spacing) { spacing_ = spacing; }
  void SetTop(float top) { top_ = top; }
  void SetSideInset(float inset) { sideInset_ = inset; }
  void Arrange();
  void OnLateUpdate() override { Arrange(); }

 private:
  float spacing_ = 0.0f;
  float top_ = 0.0f;
  float sideInset_ = 0.0f;
};

// --- helpers for templates

// The object's RectTransform, added when it has none.
RectTransform& RectOf(SceneObject& object);

struct Insets {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};
// Covers the parent, inset on each side.
RectTransform& Stretch(SceneObject& object, Insets insets = {});

// Named points of a rectangle, used both as anchor and pivot.
namespace Align {
inline constexpr Vector2 TopLeft{0.0f, 0.0f};
inline constexpr Vector2 Top{0.5f, 0.0f};
inline constexpr Vector2 TopRight{1.0f, 0.0f};
inline constexpr Vector2 Left{0.0f, 0.5f};
inline constexpr Vector2 Center{0.5f, 0.5f};
inline constexpr Vector2 Right{1.0f, 0.5f};
inline constexpr Vector2 BottomLeft{0.0f, 1.0f};
inline constexpr Vector2 Bottom{0.5f, 1.0f};
inline constexpr Vector2 BottomRight{1.0f, 1.0f};
}  // namespace Align

// A box of the given size whose point `align` sits at the same point of the parent, moved by
// offset: Box(o, Align::Bottom, {600, 200}, {0, -20}) sits 20 pixels above the parent's bottom.
RectTransform& Box(SceneObject& object, Vector2 align, Vector2 size, Vector2 offset = {});

// A band across the parent's full width, `height` high, its top `top` pixels below the parent's
// top (a negative `top` counts from the bottom: -height is flush with the bottom).
RectTransform& Row(SceneObject& object, float top, float height, float sideInset = 0.0f);

// Lays out the objects top to bottom inside their parent: each `height` high, `spacing` apart, the
// first `top` pixels below the parent's top, centred and `width` wide (0: the parent's width).
void VerticalList(const std::vector<SceneObject*>& objects, float top, float height, float spacing, float width = 0.0f);

}  // namespace engine
