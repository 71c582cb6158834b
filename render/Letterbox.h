#pragma once

#include "engine/core/Math.h"

namespace horde {

// A rectangle of window pixels with the origin at the bottom left (the drawing convention).
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Viewport&) const = default;
};

// The largest rectangle of the design aspect (width : height) that fits the drawable, centred; the rest of
// the window is the letterbox. Never empty for a drawable of at least one pixel.
Viewport FitDesignAspect(int drawableWidth, int drawableHeight, int designWidth, int designHeight);

// A point of the window (window units with the origin at the top left, as the window system reports the
// mouse) in design pixels with the origin at the bottom left. `windowSize` is in the same units as the point,
// `drawableSize` in drawing pixels (they differ on high-density displays); the viewport is the one
// FitDesignAspect gave for the drawable. Points on the letterbox are clamped to the nearest edge of the
// picture, so a finger dragged off the picture keeps steering.
Vec2 WindowToDesign(Vec2 windowPoint, Vec2 windowSize, Vec2 drawableSize, const Viewport& viewport,
                    Vec2 designSize);

}  // namespace horde
