/*
 * Checks three awaitable motions, a jump along an arc, a straight follow and a rescale, by
 * comparing the transform with a closed formula frame by frame. Each call takes its first step
 * before it returns, so the state after the call is already step 1 and n more frames give step n +
 * 1. Jumps and follows end with a snap onto the target one frame after the last step.
 * Cancellation, a destroyed target, a very long frame and durations that are not positive are
 * covered as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/views/ExtensionsAsync.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

constexpr float kFrame = Engine::kHeadlessDeltaTime;

// Moves its object along +X every Update, like a fleeing human.
class Runner : public Component {
    HORDE_COMPONENT(Runner)
public:
    float speed = 3.0f;  // world units per second
    // Scaled by the frame time, so the distance covered depends on elapsed time and not on the
    // frame count.
    void Update() override { transform().Translate(Vec3(speed * Time::deltaTime(), 0.0f, 0.0f)); }
};

// A quaternion and its negative are the same rotation, hence the abs. The min keeps rounding from
// pushing the value above 1, where acos gives NaN.
float AngleBetween(const Quat& a, const Quat& b) {
    return 2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))) * math::kRad2Deg;
}

class ExtensionsAsyncTest : public testing::EngineFixture {
protected:
    ExtensionsAsyncTest() {
        jumper = &Make("jumper")->transform();
        target = &Make("target")->transform();
        target->SetPosition(Vec3(0.0f, 0.0f, 8.0f));
        Frames(1);  // so the step inside the call sees a 1/60 s frame
    }
    Transform* jumper;
    Transform* target;
};

TEST_F(ExtensionsAsyncTest, JumpFollowsTheBezierArcAndPeaksAtHalfHeightThreeQuartersOfTheWay) {
    constexpr float kHeight = 6.0f;
    constexpr float kDuration = 0.5f;  // 30 frames: the middle step is exactly halfway
    Task jump = ExtensionsAsync::JumpAsync(*jumper, *target, {}, kHeight, kDuration, false);
    // Already holds step 1, taken inside the call.
    std::vector<Vec3> path{jumper->position()};
    // The cap of 100 makes a jump that never ends fail the assertion below instead of looping for
    // ever.
    while (!jump.IsCompleted() && path.size() < 100) {
        Frames(1);
        path.push_back(jumper->position());
    }
    ASSERT_TRUE(jump.IsCompleted());

    // Closed form with start and still target on the ground: y = 2h t(1 - t), z = 8 (1 - (1 - t)^2).
    for (size_t k = 0; k + 1 < path.size() && k < 30; ++k) {
        SCOPED_TRACE(k);
        // path[k] is the state after k + 1 steps. For k = 14 that is 15/30, so t = 0.5, y = 12 *
        // 0.25 = 3 and z = 8 * 0.75 = 6, the peak checked below.
        const float t = std::min(1.0f, static_cast<float>(k + 1) * kFrame / kDuration);
        EXPECT_NEAR(path[k].y, 2.0f * kHeight * t * (1.0f - t), 1e-3f);
        EXPECT_NEAR(path[k].z, 8.0f * (1.0f - (1.0f - t) * (1.0f - t)), 1e-3f);
        EXPECT_NEAR(path[k].x, 0.0f, 1e-6f);
    }
    auto peak =
        std::max_element(path.begin(), path.end(), [](const Vec3& a, const Vec3& b) { return a.y < b.y; });
    EXPECT_NEAR(peak->y, kHeight / 2.0f, 1e-3f);
    EXPECT_NEAR(peak->z, 6.0f, 1e-3f);
    // Exact equality, which the final snap provides and a blend alone might miss by rounding.
    EXPECT_EQ(path.back(), target->position());
    // 30 steps, and the landing snap one frame after the last.
    EXPECT_GE(path.size(), 31u);
    EXPECT_LE(path.size(), 32u);
}

TEST_F(ExtensionsAsyncTest, JumpShorterThanATenthOfASecondStillTakesATenth) {
    Task jump = ExtensionsAsync::JumpAsync(*jumper, *target, {}, 6.0f, 0.02f, false);
    // Five steps of 1/60 s are 5/6 of 0.1 s: not there yet (0.02 s would have landed in two).
    Frames(4);
    EXPECT_FALSE(jump.IsCompleted());
    // At t = 5/6 the formula gives z = 8 * (1 - 1/36), about 7.78, which is under 7.9.
    EXPECT_LT(jumper->position().z, 8.0f - 0.1f);
    Frames(3);
    EXPECT_TRUE(jump.IsCompleted());
    EXPECT_EQ(jumper->position(), target->position());
}

TEST_F(ExtensionsAsyncTest, JumpLandsOnAMovingTargetsFinalPosition) {
    // At 3 units per second for 0.75 s the target moves about 2.25 units, so a jump aimed at its
    // starting point would miss clearly.
    target->gameObject().AddComponent<Runner>();
    Task jump = ExtensionsAsync::JumpAsync(*jumper, *target, {}, 6.0f, 0.75f, false);
    for (int i = 0; i < 60 && !jump.IsCompleted(); ++i) Frames(1);
    ASSERT_TRUE(jump.IsCompleted());
    EXPECT_GT(target->position().x, 2.0f);  // it really moved
    EXPECT_EQ(jumper->position(), target->position());
}

TEST_F(ExtensionsAsyncTest, CancelledJumpStopsWhereItsLastStepLeftItAndCompletesCleanly) {
    CancellationTokenSource source;
    Task jump = ExtensionsAsync::JumpAsync(*jumper, *target, source.Token(), 6.0f, 0.75f, false);
    // Step 11 of 45, t about 0.24 and y about 2.2, so the jumper is stopped well above the ground.
    Frames(10);
    source.Cancel();
    const Vec3 stopped = jumper->position();
    EXPECT_GT(stopped.y, 0.5f);
    // More frames than the rest of the jump needed: neither another step nor the landing snap may
    // follow a cancel.
    Frames(60);
    EXPECT_TRUE(jump.IsCompleted());
    EXPECT_FALSE(jump.IsFaulted());
    EXPECT_EQ(jumper->position(), stopped);
}

TEST_F(ExtensionsAsyncTest, FrameLongerThanTheJumpLandsInOneStepAndSnapsNextFrame) {
    Task jump = ExtensionsAsync::JumpAsync(*jumper, *target, {}, 6.0f, 0.75f, false);
    // One frame of 1 s, longer than the 0.75 s jump. Progress is capped at the end, so the jumper
    // arrives within rounding, and the exact snap and completion wait for the next frame.
    engine->Step(1.0f);
    EXPECT_FALSE(jump.IsCompleted());
    EXPECT_NEAR(math::Distance(jumper->position(), target->position()), 0.0f, 1e-5f);
    Frames(1);
    EXPECT_TRUE(jump.IsCompleted());
    EXPECT_EQ(jumper->position(), target->position());
}

TEST_F(ExtensionsAsyncTest, JumpTurnsTowardsTheTargetOnlyWhenAsked) {
    target->SetRotation(math::Euler(Vec3(0.0f, 90.0f, 0.0f)));
    // Makes the same jump without turning, so a rotation applied regardless of the flag would show
    // here.
    Transform* still = &Make("still")->transform();
    Task turning = ExtensionsAsync::JumpAsync(*jumper, *target, {}, 6.0f, 0.5f, true);
    Task straight = ExtensionsAsync::JumpAsync(*still, *target, {}, 6.0f, 0.5f, false);
    Frames(14);  // 15 steps of 30: halfway, where the normalised blend is exactly half the angle
    EXPECT_NEAR(AngleBetween(jumper->rotation(), math::Identity()), 45.0f, 0.1f);
    Frames(20);
    ASSERT_TRUE(turning.IsCompleted());
    ASSERT_TRUE(straight.IsCompleted());
    EXPECT_LT(AngleBetween(jumper->rotation(), target->rotation()), 0.01f);
    EXPECT_LT(AngleBetween(still->rotation(), math::Identity()), 0.01f);
}

TEST_F(ExtensionsAsyncTest, DestroyedTargetEndsTheJumpWithAFailureHeldByTheTask) {
    Task jump = ExtensionsAsync::JumpAsync(*jumper, *target, {}, 6.0f, 0.75f, false);
    Frames(5);
    const Vec3 before = jumper->position();
    DestroyImmediate(&target->gameObject());
    // The failure must stay in the task and not escape through the engine's frame loop. The jumper
    // stays where its last good step put it.
    EXPECT_NO_THROW(Frames(3));
    EXPECT_TRUE(jump.IsCompleted());
    EXPECT_TRUE(jump.IsFaulted());
    EXPECT_EQ(jumper->position(), before);
}

TEST_F(ExtensionsAsyncTest, JumpGoesOnWhileTheJumperIsInactive) {
    Task jump = ExtensionsAsync::JumpAsync(*jumper, *target, {}, 6.0f, 0.5f, false);
    // The jump is not tied to the object's active state, as a routine run by one of its components
    // might be.
    jumper->gameObject().SetActive(false);
    Frames(40);
    EXPECT_TRUE(jump.IsCompleted());
    EXPECT_EQ(jumper->position(), target->position());
}

TEST_F(ExtensionsAsyncTest, FollowMovesInAStraightLineOntoTheTarget) {
    Task follow = ExtensionsAsync::FollowAsync(*jumper, *target, {}, 0.5f, false);
    for (int k = 1; k < 30; ++k) {
        SCOPED_TRACE(k);
        const float t = static_cast<float>(k) * kFrame / 0.5f;
        // Read before the frame is run, so pass k sees step k. At k = 15 the jumper is halfway, at
        // z = 4.
        EXPECT_NEAR(jumper->position().y, 0.0f, 1e-6f);
        EXPECT_NEAR(jumper->position().z, 8.0f * t, 1e-3f);
        Frames(1);
    }
    Frames(3);
    EXPECT_TRUE(follow.IsCompleted());
    EXPECT_EQ(jumper->position(), target->position());
}

TEST_F(ExtensionsAsyncTest, RescaleBlendsTheLocalScaleOverItsDuration) {
    const Vec3 from(1.0f), to(3.0f);
    Task rescale = ExtensionsAsync::RescaleAsync(*jumper, from, to, {}, 0.5f);
    for (int k = 1; k < 30; ++k) {
        SCOPED_TRACE(k);
        // Linear from 1 to 3 over 30 steps: k = 15 gives 2.
        EXPECT_NEAR(jumper->localScale().x, 1.0f + 2.0f * static_cast<float>(k) / 30.0f, 1e-4f);
        Frames(1);
    }
    Frames(3);
    EXPECT_TRUE(rescale.IsCompleted());
    EXPECT_NEAR(jumper->localScale().x, 3.0f, 1e-4f);
}

TEST_F(ExtensionsAsyncTest, RescaleCurveResultIsTheProgressOfTheNextStep) {
    // A curve pinned at one half: if the raw progress kept growing underneath, the blend would end after 0.5
    // s.
    CancellationTokenSource source;
    // Every step adds 1/30 to the progress and the curve turns the sum back into 0.5, so the end
    // is never reached. Halfway from 0 to 2 is the scale of 1 expected below.
    Task rescale = ExtensionsAsync::RescaleAsync(*jumper, Vec3(0.0f), Vec3(2.0f), source.Token(), 0.5f,
                                                 AnimationCurve{{0.0f, 0.5f}, {1.0f, 0.5f}});
    // 2 s, four times the duration.
    Frames(120);
    EXPECT_FALSE(rescale.IsCompleted());
    EXPECT_EQ(jumper->localScale(), Vec3(1.0f));
    source.Cancel();
    Frames(1);
    EXPECT_TRUE(rescale.IsCompleted());
    EXPECT_FALSE(rescale.IsFaulted());
}

TEST_F(ExtensionsAsyncTest, RescaleWithoutAPositiveDurationSetsTheEndScaleAtOnce) {
    // NaN fails every comparison, so a plain test for duration <= 0 would let it through to the
    // blend.
    for (float duration : {0.0f, -1.0f, std::nanf("")}) {
        SCOPED_TRACE(duration);
        // Puts back a scale other than 4, so no case can pass on the result of the one before.
        jumper->SetLocalScale(Vec3(1.0f));
        Task rescale = ExtensionsAsync::RescaleAsync(*jumper, Vec3(1.0f), Vec3(4.0f), {}, duration);
        EXPECT_TRUE(rescale.IsCompleted());
        EXPECT_EQ(jumper->localScale(), Vec3(4.0f));
    }
}

}  // namespace
}  // namespace horde
