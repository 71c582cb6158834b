/*
 * Checks the two pointer-over-interface queries and the touch id lookup against one real panel. A
 * test builds the panel, queues mouse or finger input on the touch screen, runs a frame so that
 * the input takes effect, and then asks the queries. The coordinates are pixels, with one point on
 * the panel and one well clear of it.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/input/TouchScreen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "game/views/Helper.h"
#include "game/views/ToolProvider.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

// One image on a screen canvas covering the pixels (100..300, 100..300).
class PointerOverUiTest : public testing::EngineFixture {
protected:
    void MakePanel() {
        engine->Service<EventSystem>();
        Canvas* canvas = Make("canvas")->AddComponent<Canvas>();
        GameObject* panel = Make("panel", &canvas->transform());
        RectTransform& rect = RectTransform::Ensure(*panel);
        // Anchors and pivot all sit at zero, so the anchored position is the panel's own corner:
        // 100 + 200 = 300 gives the far edge on both axes.
        rect.SetAnchors(Vec2(0), Vec2(0));
        rect.SetPivot(Vec2(0));
        rect.SetSizeDelta(Vec2(200, 200));
        rect.SetAnchoredPosition(Vec2(100, 100));
        panel->AddComponent<Image>();
    }
    TouchScreen& touches() { return engine->Service<TouchScreen>(); }

    const Vec2 inside{150, 150};
    const Vec2 outside{700, 900};
};

TEST_F(PointerOverUiTest, WithoutAnEventSystemNothingIsOverTheInterface) {
    EXPECT_FALSE(Helper::IsPointerOverUI());
    EXPECT_FALSE(ToolProvider::IsPointerOverUI());
}

TEST_F(PointerOverUiTest, HelperTestsTheMousePosition) {
    MakePanel();
    touches().MouseMove(inside);
    Frames(1);
    EXPECT_TRUE(Helper::IsPointerOverUI());
    touches().MouseMove(outside);
    Frames(1);
    EXPECT_FALSE(Helper::IsPointerOverUI());
}

TEST_F(PointerOverUiTest, ToolProviderAlsoTestsTheFirstTouchOnlyOnTheFrameItBegan) {
    MakePanel();
    // The mouse is parked off the panel so that a hit can come from the finger alone.
    touches().MouseMove(outside);
    // Finger 1 leaves the mouse where it is.
    touches().Press(1, inside);
    Frames(1);
    EXPECT_TRUE(ToolProvider::IsPointerOverUI());
    Frames(1);  // still down, no longer beginning
    EXPECT_FALSE(ToolProvider::IsPointerOverUI());

    // The finger is still held but no longer beginning, so this hit comes from the mouse.
    touches().MouseMove(inside);
    Frames(1);
    EXPECT_TRUE(ToolProvider::IsPointerOverUI());
}

TEST_F(PointerOverUiTest, TouchIdIsTheFingerAtTheEventPositionElseTheEventsOwn) {
    touches().Press(3, Vec2(10, 20));
    touches().Press(5, Vec2(30, 40));
    Frames(1);
    PointerEventData event;
    event.pointerId = 9;
    event.position = Vec2(30, 40);
    EXPECT_EQ(ToolProvider::GetTouchID(event), 5);
    event.position = Vec2(10, 20);
    EXPECT_EQ(ToolProvider::GetTouchID(event), 3);
    // The position must match exactly: 0.01 away from finger 5 already falls back to the event's
    // own id, 9.
    event.position = Vec2(30.01f, 40);
    EXPECT_EQ(ToolProvider::GetTouchID(event), 9);
}

}  // namespace
}  // namespace horde
