#pragma once

#include "engine/core/Math.h"

namespace horde {

// The screen every camera renders to and every touch is measured on, in pixels with the origin at the bottom
// left. It is the design screen (1080 x 1920, portrait) unless the window sets another size; the window
// scales what it shows and converts its own input into these pixels.
class Screen {
public:
    static constexpr int kDesignWidth = 1080;
    static constexpr int kDesignHeight = 1920;

    static int width();
    static int height();
    static Vec2 size() { return Vec2(static_cast<float>(width()), static_cast<float>(height())); }
    // Both sides must be at least one pixel; other values are refused and leave the size as it was.
    static void SetResolution(int width, int height);

    // Back to the design screen (run by the process-state reset between engines).
    static void ResetToDesign();
};

}  // namespace horde
