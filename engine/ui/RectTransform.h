#pragma once

#include <array>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace horde {

class Canvas;

class GameObject;

// The rectangle of an interface element, next to its Transform. The Transform stays the one truth for
// position, rotation and scale; the rectangle adds a size, a pivot and anchors in the parent's rectangle:
// - the anchors (0..1 of the parent rectangle) give a reference point, at `pivot` between anchorMin and
// anchorMax;
// - anchoredPosition is the pivot's offset from that point, read from and written to the Transform's local x,
// y;
// - the size is the span between the anchors plus sizeDelta (so with equal anchors the size is sizeDelta).
// Anchors are applied when anchoredPosition is set: resizing a parent later keeps the children's local
// positions (set sizes from the top down). An element whose parent has no RectTransform treats the parent
// rectangle as a point at the parent's origin. Units are those of the canvas: design pixels on a screen
// canvas, world units times the canvas's scale on a world canvas.
class RectTransform : public Component {
    HORDE_COMPONENT(RectTransform)
public:
    // The RectTransform of `object`, added if it has none.
    static RectTransform& Ensure(GameObject& object);

    Vec2 anchorMin() const { return _anchorMin; }
    Vec2 anchorMax() const { return _anchorMax; }
    void SetAnchorMin(Vec2 value) { _anchorMin = value; }
    void SetAnchorMax(Vec2 value) { _anchorMax = value; }
    void SetAnchors(Vec2 min, Vec2 max) {
        _anchorMin = min;
        _anchorMax = max;
    }
    // 0..1 of the own rectangle; (0.5, 0.5) is the centre.
    Vec2 pivot() const { return _pivot; }
    void SetPivot(Vec2 value) { _pivot = value; }
    Vec2 sizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vec2 value) { _sizeDelta = value; }

    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 value);

    // The own rectangle in local space: the pivot sits at the origin.
    Rect rect() const;
    Vec2 size() const { return rect().size(); }
    // Sets sizeDelta so that the rectangle gets `size` under the current anchors.
    void SetSize(Vec2 size);

    RectTransform* parentRect() const;

    // World corners in the order bottom left, top left, top right, bottom right.
    std::array<Vec3, 4> GetWorldCorners() const;
    // The screen pixels the element covers (origin bottom left): the bounding box of its corners. On a world
    // canvas the corners are projected through the canvas's camera; an empty rectangle if there is none.
    Rect ScreenRect() const;

    // Where a screen point lands on the element's plane, in local space (comparable with rect()); nullopt
    // when the element is collapsed (zero scale), seen edge on, or on a world canvas behind its camera.
    // `distance` (optional) receives the world distance from the camera on a world canvas, 0 on a screen
    // canvas.
    std::optional<Vec2> ScreenPointToLocalPoint(Vec2 screen, float* distance = nullptr) const;
    bool ContainsScreenPoint(Vec2 screen, float* distance = nullptr) const;
    // The same with the root canvas already known (Canvas::RootOf of this object, or null).
    std::optional<Vec2> ScreenPointToLocalPoint(Vec2 screen, const Canvas* root, float* distance) const;
    bool ContainsScreenPoint(Vec2 screen, const Canvas& root, float* distance) const;

private:
    // The pivot's local position for an anchoredPosition of zero.
    Vec2 AnchorReference() const;

    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _sizeDelta{100.0f, 100.0f};
};

}  // namespace horde
