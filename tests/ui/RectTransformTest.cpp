/*
 * Checks how anchors, pivot, size and parent transforms give an element its rectangle on the
 * screen, and how screen points are mapped back onto it. Most tests use a screen canvas on a 1080
 * by 1920 screen, where one canvas unit is one pixel. Two cover the scaler, which changes that
 * ratio for other screen sizes, and the last looks at a world canvas through a perspective camera.
 * Expected rectangles are written as x, y, width and height from the bottom left.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasScaler.h"
#include "tests/ui/UiFixture.h"

namespace horde {
namespace {

// Uses EXPECT so that one failure still reports the other sides. The small default tolerance
// absorbs float rounding; the perspective test passes a wider one.
void ExpectRect(const Rect& actual, const Rect& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

class RectTransformTest : public testing::UiFixture {};

TEST_F(RectTransformTest, AnchorsPivotAndSizeGiveTheScreenRectangle) {
    struct Case {
        const char* name;
        // On each axis the size is the anchor span times the parent's size plus sizeDelta, and
        // anchoredPosition moves the pivot from its anchor point. For "centred" the anchors meet
        // at (540, 960), so x = 540 + 0 - 0.5 * 300 = 390 and y = 960 - 100 - 0.5 * 80 = 820. For
        // "stretched" the width is 1080 - 100 = 980, which leaves 50 on each side.
        Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        Rect expected;  // on the 1080 x 1920 screen
    };
    const Case cases[] = {
        {"bottom left corner", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {10, 20}, {10, 20, 200, 100}},
        {"top right corner, pivot top right",
         {1, 1},
         {1, 1},
         {1, 1},
         {200, 100},
         {-10, -20},
         {1080 - 10 - 200, 1920 - 20 - 100, 200, 100}},
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 80}, {0, -100}, {390, 820, 300, 80}},
        {"stretched with a 50 px margin",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-100, -100},
         {0, 0},
         {50, 50, 980, 1820}},
        {"bar along the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 120}, {0, 0}, {0, 1800, 1080, 120}},
    };
    Canvas* canvas = MakeCanvas("canvas");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = Make(c.name, &canvas->transform());
        RectTransform& r = RectTransform::Ensure(*o);
        r.SetAnchors(c.anchorMin, c.anchorMax);
        r.SetPivot(c.pivot);
        r.SetSizeDelta(c.sizeDelta);
        r.SetAnchoredPosition(c.anchoredPosition);
        ExpectRect(r.ScreenRect(), c.expected);
        // The position must read back as it was set, whatever the anchors and pivot are.
        EXPECT_NEAR(r.anchoredPosition().x, c.anchoredPosition.x, 1e-4f);
        EXPECT_NEAR(r.anchoredPosition().y, c.anchoredPosition.y, 1e-4f);
    }
}

TEST_F(RectTransformTest, ParentScaleAndRotationCarryIntoTheScreenRectangle) {
    Canvas* canvas = MakeCanvas("canvas");
    GameObject* panel = MakeRect("panel", *canvas, {100, 100, 400, 400});
    Image* child = MakeImage("child", panel->transform(), {0, 0, 100, 50});
    panel->transform().SetLocalScale(Vec3(2));
    // The panel grows from its pivot (its bottom-left corner): the child doubles and stays at the corner.
    ExpectRect(child->rectTransform()->ScreenRect(), {100, 100, 200, 100});

    // The scale goes back to 1 so that the next check sees the rotation alone.
    panel->transform().SetLocalScale(Vec3(1));
    // A quarter turn takes (x, y) to (-y, x) about the panel's corner, so the child's far corner
    // (100, 50) goes to (-50, 100). On screen that gives x 50 to 100 and y 100 to 200.
    panel->transform().SetLocalEulerAngles(Vec3(0, 0, 90));
    // Turned a quarter about the corner: the child now reaches 50 px left and 100 px up.
    ExpectRect(child->rectTransform()->ScreenRect(), {50, 100, 50, 100});
    EXPECT_TRUE(child->rectTransform()->ContainsScreenPoint(Vec2(75, 150)));
    EXPECT_FALSE(child->rectTransform()->ContainsScreenPoint(Vec2(150, 125)))
        << "where it lay before turning";
}

TEST_F(RectTransformTest, EdgesCountOnTheMinimumSideOnly) {
    Canvas* canvas = MakeCanvas("canvas");
    Image* a = MakeImage("a", *canvas, {100, 100, 100, 100});
    RectTransform& r = *a->rectTransform();
    // The left and bottom edges belong to the rectangle, the right and top edges do not. Two
    // elements that share an edge are therefore never both hit by a point on it.
    EXPECT_TRUE(r.ContainsScreenPoint(Vec2(100, 100)));
    EXPECT_TRUE(r.ContainsScreenPoint(Vec2(199.9f, 199.9f)));
    EXPECT_FALSE(r.ContainsScreenPoint(Vec2(200, 150)));
    EXPECT_FALSE(r.ContainsScreenPoint(Vec2(150, 200)));
    EXPECT_FALSE(r.ContainsScreenPoint(Vec2(99.9f, 150)));
}

TEST_F(RectTransformTest, CollapsedOrEdgeOnElementsAreNeverHitAndGiveNoNaN) {
    Canvas* canvas = MakeCanvas("canvas");
    Image* a = MakeImage("a", *canvas, {100, 100, 100, 100});
    a->transform().SetLocalScale(Vec3(0));  // a button popped away to nothing
    // The element shrinks onto its pivot at (100, 100), so this is the one point where a hit might
    // still be claimed.
    EXPECT_FALSE(a->rectTransform()->ContainsScreenPoint(Vec2(100, 100)));
    const Rect r = a->rectTransform()->ScreenRect();
    EXPECT_FALSE(std::isnan(r.x) || std::isnan(r.width));
    EXPECT_EQ(r.width, 0.0f);

    a->transform().SetLocalScale(Vec3(1));
    a->transform().SetLocalEulerAngles(Vec3(0, 90, 0));  // seen edge on
    // The line of sight runs within the element's plane and has no single crossing point, so the
    // result is empty rather than a point.
    EXPECT_FALSE(a->rectTransform()->ScreenPointToLocalPoint(Vec2(100, 150)).has_value());
}

TEST_F(RectTransformTest, SizeFollowsTheAnchorsAndSetSizeRespectsThem) {
    Canvas* canvas = MakeCanvas("canvas");
    GameObject* o = Make("stretch", &canvas->transform());
    RectTransform& r = RectTransform::Ensure(*o);
    r.SetAnchors(Vec2(0.25f, 0), Vec2(0.75f, 0));
    r.SetSizeDelta(Vec2(20, 50));
    // The anchors span half of the 1080 wide parent, which is 540, and sizeDelta adds 20.
    // Vertically the anchors coincide, so sizeDelta alone is the height.
    EXPECT_EQ(r.size(), Vec2(540 + 20, 50));
    // SetSize leaves the anchors alone and works out the sizeDelta that gives the wanted size, so
    // the width delta becomes 300 - 540 = -240.
    r.SetSize(Vec2(300, 60));
    EXPECT_EQ(r.size(), Vec2(300, 60));
    EXPECT_EQ(r.sizeDelta(), Vec2(300 - 540, 60));
}

TEST_F(RectTransformTest, RectTransformIsAddedOnceForCanvasesAndGraphics) {
    Canvas* canvas = MakeCanvas("canvas");
    GameObject* o = Make("image", &canvas->transform());
    // Ensure is not called here; adding the Image and the Button must bring in the RectTransform,
    // and the second must reuse the one already there.
    o->AddComponent<Image>();
    o->AddComponent<Button>();
    std::vector<RectTransform*> rects;
    o->GetComponents(rects);
    EXPECT_EQ(rects.size(), 1u);
    EXPECT_NE(canvas->GetComponent<RectTransform>(), nullptr);
}

TEST_F(RectTransformTest, ScalerFitsTheReferenceResolutionToTheScreen) {
    struct Case {
        const char* name;
        Vec2 screen;
        float match;
        // The width ratio and the height ratio are blended as powers: widthRatio^(1 - match) *
        // heightRatio^match. On a 1080 by 1080 screen the ratios are 1 and 0.5625, so match 0
        // gives 1, match 1 gives 0.5625 and match 0.5 gives their geometric mean, 0.75.
        float expected;
    };
    const Case cases[] = {
        {"design screen", {1080, 1920}, 0, 1},
        {"half size", {540, 960}, 0.5f, 0.5f},
        {"square by width", {1080, 1080}, 0, 1},
        {"square by height", {1080, 1080}, 1, 0.5625f},
        {"square between: geometric mean", {1080, 1080}, 0.5f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* scaler = Make(c.name)->AddComponent<CanvasScaler>();
        scaler->SetMatchWidthOrHeight(c.match);
        // The screen size is passed in, so the cases need not change the real resolution.
        EXPECT_NEAR(scaler->ScaleFactorFor(c.screen), c.expected, 1e-5f);
    }
}

TEST_F(RectTransformTest, ScreenCanvasFollowsAScreenResize) {
    GameObject* root = Make("canvas");
    root->AddComponent<CanvasScaler>();
    Canvas* canvas = root->AddComponent<Canvas>();
    GameObject* o = Make("centre", &canvas->transform());
    RectTransform& r = RectTransform::Ensure(*o);
    // Only the size is set; the default anchors and pivot centre the element, so it starts at 540
    // - 100 = 440 and 960 - 50 = 910.
    r.SetSizeDelta(Vec2(200, 100));
    ExpectRect(r.ScreenRect(), {440, 910, 200, 100});

    Screen::SetResolution(540, 960);
    // The rectangle is read again after a frame, once the canvas has had the chance to take up the
    // new resolution. At half scale all four numbers are halved.
    Frames(1);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    ExpectRect(r.ScreenRect(), {220, 455, 100, 50});
    EXPECT_EQ(canvas->GetComponent<RectTransform>()->size(), Vec2(1080, 1920))
        << "still laid out in design pixels";
}

TEST_F(RectTransformTest, WorldCanvasIsSeenThroughTheMainCamera) {
    GameObject* eye = Make("camera");
    auto* camera = eye->AddComponent<Camera>();
    camera->SetIsMain(true);
    // A field of view of 90 makes the visible height twice the depth, since tan 45 is 1, which
    // keeps the numbers below simple.
    camera->SetFieldOfView(90);

    GameObject* root = Make("hp bar canvas");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::WorldSpace);
    root->transform().SetPosition(Vec3(0, 0, 10));
    root->transform().SetLocalScale(Vec3(0.01f));  // 100 canvas units to a metre
    RectTransform& r = *root->GetComponent<RectTransform>();
    r.SetSizeDelta(Vec2(200, 100));  // 2 m x 1 m

    // At depth 10 with fov 90 the screen is 11.25 m wide (96 px a metre) and 20 m high (96 px a metre).
    ExpectRect(r.ScreenRect(), {540 - 96, 960 - 48, 192, 96}, 0.05f);
    float distance = 0;
    EXPECT_TRUE(r.ContainsScreenPoint(Vec2(540, 960), &distance));
    // The distance is measured from the near plane, where the ray starts, and not from the
    // camera's position.
    EXPECT_NEAR(distance, 10.0f - camera->nearClipPlane(), 1e-3f);
    // The bar reaches 96 px to each side of the centre, so 100 px is just past its end.
    EXPECT_FALSE(r.ContainsScreenPoint(Vec2(540 + 100, 960)));

    // Behind the camera nothing is hit.
    root->transform().SetPosition(Vec3(0, 0, -10));
    // A line drawn through the pixel would also cross the canvas plane behind the camera, so only
    // crossings ahead of it may count.
    EXPECT_FALSE(r.ContainsScreenPoint(Vec2(540, 960)));
}

}  // namespace
}  // namespace horde
