#pragma once

#include <algorithm>

#include "engine/core/Math.h"

namespace horde {

// An axis-aligned rectangle: `x`, `y` is its minimum corner (bottom left on screen). Contains() takes the
// minimum edges in and leaves the maximum edges out, so rectangles that share an edge never both contain a
// point.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    static Rect MinMax(Vec2 min, Vec2 max) { return Rect{min.x, min.y, max.x - min.x, max.y - min.y}; }

    Vec2 min() const { return Vec2(x, y); }
    Vec2 max() const { return Vec2(x + width, y + height); }
    Vec2 center() const { return Vec2(x + width * 0.5f, y + height * 0.5f); }
    Vec2 size() const { return Vec2(width, height); }
    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

}  // namespace horde
