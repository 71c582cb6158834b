/*
 * Checks how the fixed-aspect picture is placed in a window and how a point in the window maps
 * back to design pixels. The fit gives a viewport in drawable pixels; the mapping takes that
 * viewport with the window and drawable sizes, clamps to the picture and flips y.
 */
#include <gtest/gtest.h>

#include "render/Letterbox.h"

namespace horde {
namespace {

struct FitCase {
    const char* name;
    int width, height;
    Viewport expected;
};
// The design is 1080 x 1920, so 1280 x 960 is limited by its height: the scale is 0.5, the picture
// 540 wide, and each bar (1280 - 540) / 2 = 370. At 541 the half pixel is dropped, so x stays 0.
const FitCase kFitCases[] = {
    {"exact design aspect fills the window", 540, 960, {0, 0, 540, 960}},
    {"wide window gets bars left and right", 1280, 960, {370, 0, 540, 960}},
    {"tall window gets bars top and bottom", 540, 1200, {0, 120, 540, 960}},
    {"a leftover pixel goes to the far bar", 541, 960, {0, 0, 540, 960}},
    {"one pixel window stays drawable", 1, 1, {0, 0, 1, 1}},
};

TEST(Letterbox, FitsTheDesignAspect) {
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(c.name);
        const Viewport v = FitDesignAspect(c.width, c.height, 1080, 1920);
        EXPECT_EQ(v, c.expected) << v.x << "," << v.y << " " << v.width << "x" << v.height;
    }
}

void ExpectVec2Near(Vec2 actual, Vec2 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

struct PointCase {
    const char* name;
    Vec2 window;  // origin top left, window units
    Vec2 design;  // origin bottom left
};

TEST(Letterbox, MapsWindowPointsToDesignPixelsWithTheOriginBottomLeft) {
    // A 1280 x 960 window: the picture is 540 wide, starting at x 370.
    const Viewport v = FitDesignAspect(1280, 960, 1080, 1920);
    // For the centre, (640 - 370) / 540 * 1080 = 540 and (1 - 480 / 960) * 1920 = 960. On the left
    // bar x would be -720 and is held at 0.
    const PointCase cases[] = {
        {"top left of the picture", {370, 0}, {0, 1920}},
        {"bottom right of the picture", {910, 960}, {1080, 0}},
        {"centre", {640, 480}, {540, 960}},
        {"on the left bar: clamped to the edge", {10, 480}, {0, 960}},
        {"below the window: clamped", {640, 2000}, {540, 0}},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectVec2Near(WindowToDesign(c.window, Vec2(1280, 960), Vec2(1280, 960), v, Vec2(1080, 1920)),
                       c.design, 1e-3f);
    }
}

TEST(Letterbox, HighDensityDisplayScalesWindowUnitsToDrawablePixels) {
    // Window 540 x 960 units, drawn at twice the pixels: a point in window units lands where it shows.
    const Viewport v = FitDesignAspect(1080, 1920, 1080, 1920);
    // The point doubles to (270, 480) in drawable pixels, and the flip gives y = 1920 - 480 =
    // 1440.
    ExpectVec2Near(WindowToDesign(Vec2(135, 240), Vec2(540, 960), Vec2(1080, 1920), v, Vec2(1080, 1920)),
                   Vec2(270, 1440), 1e-3f);
}

}  // namespace
}  // namespace horde
