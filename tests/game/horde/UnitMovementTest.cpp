#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/input/TouchScreen.h"
#include "engine/ui/Image.h"
#include "game/horde/TouchInputView.h"
#include "tests/game/horde/HordeFixture.h"
#include "tests/support/VecExpect.h"

namespace horde::testing {
namespace {

class UnitMovementTest : public HordeFixture {
protected:
    UnitMovementTest() {
        MakeUnit(4);
        unit->AddSquad(Take(1));
    }
    // Where the anchor is after `frames` frames of the finger held at `offset` from where it went down.
    Vec3 SteerFor(Vec2 offset, int frames) {
        const Vec3 start = unit->transform().position();
        TouchScreen& screen = engine->Service<TouchScreen>();
        screen.Press(0, Vec2(500, 500));
        Frames(1);
        screen.MoveTo(0, Vec2(500, 500) + offset);
        Frames(frames);
        screen.Release(0);
        Frames(1);
        return unit->transform().position() - start;
    }
};

TEST_F(UnitMovementTest, TheOffsetsSizeDoesNotMatterOnlyItsDirectionInWorldAxes) {
    movement->TakeInputVector(Vec2(3, 4));
    ExpectNear(movement->Direction(), Vec3(0.6f, 0, 0.8f));
    movement->TakeInputVector(Vec2(30, 40));
    ExpectNear(movement->Direction(), Vec3(0.6f, 0, 0.8f));
    movement->SetZeroDirection();

    const Vec3 small = SteerFor(Vec2(3, 4), 30);
    const Vec3 large = SteerFor(Vec2(30, 40), 30);
    ExpectNear(glm::normalize(small), Vec3(0.6f, 0, 0.8f), 1e-3f);
    EXPECT_NEAR(glm::length(small), glm::length(large), 1e-3f);
    // Full speed (5 units a second) for every frame the finger was away from its start.
    EXPECT_NEAR(glm::length(small), 5.0f * 30 / 60, 0.1f);
}

TEST_F(UnitMovementTest, AZeroOffsetOrTheStopFlagHoldsTheAnchor) {
    EXPECT_NEAR(glm::length(SteerFor(Vec2(0, 0), 30)), 0, 1e-4f) << "finger back on its start point";
    movement->StopMovement = true;
    EXPECT_NEAR(glm::length(SteerFor(Vec2(0, 60), 30)), 0, 1e-4f);
    movement->StopMovement = false;
    EXPECT_GT(SteerFor(Vec2(0, 60), 30).z, 2.0f);
}

TEST_F(UnitMovementTest, TheAnchorStaysOnTheWalkableField) {
    // 15 units to the edge of the field; 6 seconds at 5 a second would take it 30.
    SteerFor(Vec2(70, 0), 360);
    EXPECT_LE(unit->transform().position().x, 15.0f);
    EXPECT_GT(unit->transform().position().x, 13.0f);
}

TEST_F(UnitMovementTest, TheJoystickViewShowsTheRingAtTheStartAndTheKnobAtTheCappedOffset) {
    GameObject* ring = Make("Ring");
    GameObject* knob = Make("Knob");
    ring->SetActive(false);
    knob->SetActive(false);
    TouchInputView* view = Make("TouchPad")->AddComponent<TouchInputView>();
    view->SetReferences(&knob->transform(), &ring->transform());
    Frames(1);
    TouchScreen& screen = engine->Service<TouchScreen>();
    screen.Press(0, Vec2(300, 400));
    Frames(1);
    EXPECT_TRUE(ring->activeSelf());
    EXPECT_TRUE(knob->activeSelf());
    ExpectNear(ring->transform().position(), Vec3(300, 400, 0));
    screen.MoveTo(0, Vec2(300, 430));
    Frames(1);
    ExpectNear(knob->transform().position(), Vec3(300, 430, 0));
    screen.MoveTo(0, Vec2(300, 600));
    Frames(1);
    ExpectNear(knob->transform().position(), Vec3(300, 470, 0));  // "capped at the reach of 70"
    ExpectNear(ring->transform().position(), Vec3(300, 400, 0));  // "the ring stays"
    screen.Release(0);
    Frames(1);
    EXPECT_FALSE(ring->activeSelf());
    EXPECT_FALSE(knob->activeSelf());

    // Turned off: touches still steer, nothing shows, an end still hides.
    view->TurnOff();
    screen.Press(0, Vec2(100, 100));
    Frames(1);
    EXPECT_FALSE(ring->activeSelf());
    screen.MoveTo(0, Vec2(100, 160));
    Frames(2);
    EXPECT_EQ(movement->Direction(), Vec3(0, 0, 1));
    screen.Release(0);
    Frames(1);
}

}  // namespace
}  // namespace horde::testing
