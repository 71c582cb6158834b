/*
 * Fits a picture of fixed proportions into the drawable, and takes window points back through the
 * resulting viewport into design pixels.
 */
#include "render/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace horde {

Viewport FitDesignAspect(int drawableWidth, int drawableHeight, int designWidth, int designHeight) {
    const int w = std::max(drawableWidth, 1);
    const int h = std::max(drawableHeight, 1);
    const double aspect = static_cast<double>(designWidth) / std::max(designHeight, 1);
    // Integer products decide which side limits, so an exact fit never loses a pixel to rounding.
    if (static_cast<long long>(w) * designHeight > static_cast<long long>(h) * designWidth) {
        // A 1080 x 1920 design in a 1920 x 1080 drawable: 1080 * 0.5625 = 607.5 rounds to 608,
        // which leaves x = 656.
        const int width = std::max(1, static_cast<int>(std::lround(h * aspect)));
        return Viewport{(w - width) / 2, 0, width, h};
    }
    const int height = std::max(1, static_cast<int>(std::lround(w / aspect)));
    return Viewport{0, (h - height) / 2, w, height};
}

Vec2 WindowToDesign(Vec2 windowPoint, Vec2 windowSize, Vec2 drawableSize, const Viewport& viewport,
                    Vec2 designSize) {
    // A window without size gets a scale of 1 instead of a division by zero.
    const Vec2 toDrawable(windowSize.x > 0 ? drawableSize.x / windowSize.x : 1.0f,
                          windowSize.y > 0 ? drawableSize.y / windowSize.y : 1.0f);
    // Drawable pixels, flipped to the bottom-left origin.
    const Vec2 p(windowPoint.x * toDrawable.x, drawableSize.y - windowPoint.y * toDrawable.y);
    // 0..1 across the picture, outside that range on the letterbox until the clamp below.
    const Vec2 local((p.x - viewport.x) / std::max(viewport.width, 1),
                     (p.y - viewport.y) / std::max(viewport.height, 1));
    return glm::clamp(local, Vec2(0), Vec2(1)) * designSize;
}

}  // namespace horde
