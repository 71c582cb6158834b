#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Screen.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasScaler.h"
#include "tests/ui/UiFixture.h"

namespace horde::testing {
namespace {

using CanvasLayoutTest = UiFixture;

// A root canvas is refitted to the screen every frame; a scale of its own (a window shrinking itself away)
// must hold through that, on top of the fit, about the screen centre.
TEST_F(CanvasLayoutTest, ARootCanvasKeepsItsOwnScaleOnTopOfItsFitToTheScreen) {
    Screen::SetResolution(540, 960);  // half the design screen: the scaler fits at 0.5
    Canvas* canvas = MakeCanvas("Window");
    canvas->gameObject().AddComponent<CanvasScaler>()->SetReferenceResolution(Vec2(1080, 1920));
    MakeButton("Middle", *canvas, Rect{440, 860, 200, 200});
    Frames(2);
    ASSERT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    EXPECT_FLOAT_EQ(canvas->transform().localScale().x, 0.5f);
    EXPECT_EQ(TopAt(Vec2(270 + 40, 480)), "Middle") << "100 design px right of the centre is 50 screen px";

    canvas->SetContentScale(0.5f);
    Frames(3);
    EXPECT_FLOAT_EQ(canvas->transform().localScale().x, 0.25f) << "the layout put the fit alone back";
    EXPECT_EQ(TopAt(Vec2(270 + 20, 480)), "Middle");
    EXPECT_EQ(TopAt(Vec2(270 + 40, 480)), "-") << "shrunk about the screen centre";

    canvas->SetContentScale(0);
    Frames(2);
    EXPECT_FLOAT_EQ(canvas->transform().localScale().x, 0.0f);
    EXPECT_EQ(TopAt(Vec2(270, 480)), "-") << "a canvas shrunk to nothing is hit nowhere";

    canvas->SetContentScale(-1);
    EXPECT_FLOAT_EQ(canvas->contentScale(), 0.0f);
    canvas->SetContentScale(std::nanf(""));
    EXPECT_FLOAT_EQ(canvas->contentScale(), 0.0f) << "not a number is refused";
    canvas->SetContentScale(1);
    Frames(1);
    EXPECT_FLOAT_EQ(canvas->transform().localScale().x, 0.5f);
}

}  // namespace
}  // namespace horde::testing
