/*
 * Runs the engine frame by frame and checks which pose the main camera takes when virtual cameras
 * compete for it by priority. The fixture tests build virtual cameras with MakeStatic, advance
 * with Frames, then compare position, rotation, field of view and the blend flag with values
 * worked out by hand. The brain, an engine service, picks the live virtual camera, cuts or blends
 * to it and moves the camera marked as main. A changed priority, target or enabled flag shows in
 * the pose after the next frame, so a Frames call stands between a change and its check. The last
 * test calls the damping and easing functions without an engine.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/FramingTransposer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/VecExpect.h"

namespace horde {
namespace {

using testing::ExpectNear;

// Rotations equal up to sign: their forwards and ups agree.
void ExpectSameRotation(const Quat& actual, const Quat& expected) {
    // A quaternion and its negation turn vectors alike, so rotated axes are compared instead of
    // components. Two perpendicular axes fix the third, so a difference in roll is caught too.
    ExpectNear(actual * Vec3(0, 0, 1), expected * Vec3(0, 0, 1), 1e-4f);
    ExpectNear(actual * Vec3(0, 1, 0), expected * Vec3(0, 1, 0), 1e-4f);
}

class VirtualCameraTest : public testing::EngineFixture {
protected:
    // The base fixture is built first, so Make already works here, and a main camera exists before
    // any test runs a frame.
    VirtualCameraTest() {
        GameObject* o = Make("Main Camera");
        camera = o->AddComponent<Camera>();
        camera->SetIsMain(true);
    }

    // With no body and no look-at target, the virtual camera's pose is simply its object's
    // transform. The order of calls matters when priorities are equal, because the camera enabled
    // last wins.
    VirtualCamera* MakeStatic(const char* name, int priority, Vec3 position, Vec3 euler, float fov = 60) {
        GameObject* o = Make(name);
        o->transform().SetPosition(position);
        o->transform().SetEulerAngles(euler);
        auto* v = o->AddComponent<VirtualCamera>();
        v->SetPriority(priority);
        v->SetFieldOfView(fov);
        return v;
    }

    CameraBrain& brain() { return engine->Service<CameraBrain>(); }
    Vec3 cameraPosition() const { return camera->transform().position(); }

    Camera* camera = nullptr;
};

TEST_F(VirtualCameraTest, FirstLiveCameraIsCutToAndPlacesTheMainCamera) {
    MakeStatic("merge", 10, Vec3(0, 12, -8), Vec3(50, 0, 0), 40);
    Frames(1);
    // The default blend lasts a second, but there is no earlier live camera to blend from, so the
    // first one is a cut.
    EXPECT_FALSE(brain().IsBlending());
    ExpectNear(cameraPosition(), Vec3(0, 12, -8), 1e-5f);
    ExpectSameRotation(camera->transform().rotation(), math::Euler(Vec3(50, 0, 0)));
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 40.0f);
}

TEST_F(VirtualCameraTest, RaisingPriorityBlendsEaseInOutAndEndsExactlyOnTheTarget) {
    VirtualCamera* merge = MakeStatic("merge", 100, Vec3(0, 10, 0), Vec3(90, 0, 0), 40);
    VirtualCamera* horde = MakeStatic("horde", 10, Vec3(20, 4, -10), Vec3(30, 0, 0), 60);
    Frames(1);
    EXPECT_EQ(brain().ActiveVirtualCamera(), merge);

    // The level starts: the merge camera steps back, so the horde camera becomes live.
    merge->SetPriority(0);
    // The frame that notices the switch shows the blend at time 0, so the camera still stands at
    // the old pose. Only later frames add 1/60 s each, which is why the whole blend takes 1 + 60
    // frames.
    Frames(1);
    EXPECT_EQ(brain().ActiveVirtualCamera(), horde);
    EXPECT_TRUE(brain().IsBlending());
    ExpectNear(cameraPosition(), Vec3(0, 10, 0), 1e-4f);

    // A quarter of the way in time: the smooth step gives 3/16 - 2/64 = 0.15625 of the way.
    Frames(15);
    // With that fraction the position is (3.125, 9.0625, -1.5625), for example y = 10 - 6 *
    // 0.15625.
    ExpectNear(cameraPosition(), math::Lerp(Vec3(0, 10, 0), Vec3(20, 4, -10), 0.15625f), 1e-3f);
    // Halfway in time is halfway in space, and the lens is halfway too.
    Frames(15);
    ExpectNear(cameraPosition(), Vec3(10, 7, -5), 1e-3f);
    EXPECT_NEAR(camera->fieldOfView(), 50.0f, 1e-3f);
    EXPECT_TRUE(brain().IsBlending());

    Frames(30);  // 1 s default blend at 60 frames a second
    EXPECT_FALSE(brain().IsBlending());
    // The tolerance is tighter than during the blend: once it is over, the pose must be the
    // target's own.
    ExpectNear(cameraPosition(), Vec3(20, 4, -10), 1e-6f);
    ExpectSameRotation(camera->transform().rotation(), math::Euler(Vec3(30, 0, 0)));
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 60.0f);
}

TEST_F(VirtualCameraTest, EqualPrioritiesGoToTheCameraEnabledLast) {
    VirtualCamera* a = MakeStatic("a", 10, Vec3(1, 0, 0), Vec3(0));
    VirtualCamera* b = MakeStatic("b", 10, Vec3(2, 0, 0), Vec3(0));
    brain().SetDefaultBlend(0);
    Frames(1);
    EXPECT_EQ(brain().ActiveVirtualCamera(), b);
    // Switching off and on again makes a the camera enabled last, although b was created later.
    a->SetEnabled(false);
    a->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(brain().ActiveVirtualCamera(), a);
    {
        SCOPED_TRACE("a blend time of 0 cuts");
        ExpectNear(cameraPosition(), Vec3(1, 0, 0), 1e-6f);
    }
}

TEST_F(VirtualCameraTest, LosingTheLiveCameraBlendsFromWhereTheCameraWas) {
    VirtualCamera* near = MakeStatic("near", 20, Vec3(0, 0, 0), Vec3(0));
    MakeStatic("far", 10, Vec3(0, 0, 30), Vec3(0));
    Frames(1);
    Destroy(&near->gameObject());
    Frames(1);  // destroyed at the end of this frame
    Frames(1);  // the far camera takes over from the last pose
    EXPECT_TRUE(brain().IsBlending());
    // The near camera no longer exists, so the start of the blend has to come from a pose kept
    // apart from it.
    ExpectNear(cameraPosition(), Vec3(0), 1e-4f);
    Frames(30);
    ExpectNear(cameraPosition(), Vec3(0, 0, 15), 1e-3f);
    Frames(30);
    EXPECT_FALSE(brain().IsBlending());
    ExpectNear(cameraPosition(), Vec3(0, 0, 30), 1e-6f);
}

TEST_F(VirtualCameraTest, ASwitchInTheMiddleOfABlendStartsFromTheCurrentPose) {
    VirtualCamera* a = MakeStatic("a", 30, Vec3(0), Vec3(0));
    VirtualCamera* b = MakeStatic("b", 20, Vec3(10, 0, 0), Vec3(0));
    MakeStatic("c", 10, Vec3(0, 10, 0), Vec3(0));
    Frames(1);
    a->SetPriority(0);
    // One frame to notice the switch, then 30 frames of 1/60 s, half of the 1 s blend.
    Frames(31);  // halfway from a to b: at (5, 0, 0)
    ExpectNear(cameraPosition(), Vec3(5, 0, 0), 1e-3f);
    b->SetPriority(0);  // now c: the new blend starts where the camera stands
    Frames(1);
    ExpectNear(cameraPosition(), Vec3(5, 0, 0), 1e-3f);
    Frames(30);
    // The new blend runs its own full second: halfway from (5, 0, 0) to (0, 10, 0) is (2.5, 5, 0).
    ExpectNear(cameraPosition(), Vec3(2.5f, 5, 0), 1e-3f);
    Frames(30);
    ExpectNear(cameraPosition(), Vec3(0, 10, 0), 1e-6f);
}

TEST_F(VirtualCameraTest, FramingBodyKeepsTheDistanceBehindTheTargetAlongItsOwnView) {
    GameObject* anchor = Make("anchor");
    anchor->transform().SetPosition(Vec3(2, 0, 5));
    VirtualCamera* v = MakeStatic("horde", 10, Vec3(0), Vec3(45, 0, 0));
    auto* body = v->gameObject().AddComponent<FramingTransposer>();
    body->SetCameraDistance(10);
    body->SetTrackedObjectOffset(Vec3(0, 1, 0));
    // Without damping the camera reaches its goal within one frame, which the second move below
    // depends on.
    body->SetDamping(Vec3(0));
    v->SetFollow(&anchor->transform());
    Frames(1);
    // Looking 45 degrees down along +Z: 10 back along the view is (0, +7.07, -7.07) from the tracked point.
    const float s = 10.0f * std::sqrt(0.5f);
    // The tracked point is anchor plus offset, (2, 1, 5), which puts the camera near (2, 8.07,
    // -2.07).
    ExpectNear(cameraPosition(), Vec3(2, 1 + s, 5 - s), 1e-4f);

    // The horde spreads: the game pulls the camera back at run time.
    body->SetCameraDistance(20);
    anchor->transform().SetPosition(Vec3(2, 0, 9));
    Frames(1);
    ExpectNear(cameraPosition(), Vec3(2, 1 + 2 * s, 9 - 2 * s), 1e-4f);
    EXPECT_EQ(v->body(), body);
}

TEST_F(VirtualCameraTest, DampingCoversNinetyNinePercentOfAJumpInTheDampingTime) {
    GameObject* anchor = Make("anchor");
    VirtualCamera* v = MakeStatic("horde", 10, Vec3(0), Vec3(0));
    auto* body = v->gameObject().AddComponent<FramingTransposer>();
    body->SetCameraDistance(5);
    body->SetDamping(Vec3(0, 0, 1));
    v->SetFollow(&anchor->transform());
    Frames(1);
    {
        SCOPED_TRACE("a camera that just became live snaps");
        ExpectNear(cameraPosition(), Vec3(0, 0, -5), 1e-5f);
    }

    // A sideways jump is undamped (x damping 0), a forward one takes its time.
    anchor->transform().SetPosition(Vec3(3, 0, 10));
    // Sixty frames make up the 1 s damping time. The goal moves from z = -5 to z = 5, and 1% of
    // those 10 units is still left, giving 4.9.
    Frames(60);
    EXPECT_NEAR(cameraPosition().x, 3.0f, 1e-5f);
    EXPECT_NEAR(cameraPosition().z, 5.0f - 10.0f * 0.01f, 1e-3f);

    // Teleporting the target and invalidating skips the damping.
    anchor->transform().SetPosition(Vec3(0, 0, 100));
    // Without this call the z damping of 1 s would leave the camera far short of 95 after a single
    // frame.
    v->InvalidateState();
    Frames(1);
    ExpectNear(cameraPosition(), Vec3(0, 0, 95), 1e-4f);
}

TEST_F(VirtualCameraTest, LookAtTurnsTheCameraToTheTarget) {
    GameObject* target = Make("target");
    target->transform().SetPosition(Vec3(10, 0, 10));
    VirtualCamera* v = MakeStatic("v", 10, Vec3(0, 0, 10), Vec3(0));
    v->SetLookAt(&target->transform());
    Frames(1);
    // From (0, 0, 10) the target lies straight along +X, so the look-at overrides the +Z view of
    // the object's own rotation.
    ExpectNear(camera->transform().forward(), Vec3(1, 0, 0), 1e-5f);
}

TEST_F(VirtualCameraTest, WithoutAMainCameraTheBrainStillTracksAndPlacesOneThatAppears) {
    camera->SetIsMain(false);
    MakeStatic("v", 10, Vec3(4, 5, 6), Vec3(0));
    Frames(2);
    {
        SCOPED_TRACE("a camera that is not main is left alone");
        ExpectNear(cameraPosition(), Vec3(0), 1e-6f);
    }
    camera->SetIsMain(true);
    // The brain was already live on v, so the camera that becomes main is placed at once, with no
    // blend from the origin.
    Frames(1);
    ExpectNear(cameraPosition(), Vec3(4, 5, 6), 1e-6f);
}

TEST_F(VirtualCameraTest, CutWhenNoCameraWasLiveBeforeAndNothingMovesWithoutOne) {
    VirtualCamera* a = MakeStatic("a", 10, Vec3(1, 1, 1), Vec3(0));
    Frames(1);
    a->SetEnabled(false);
    Frames(3);
    EXPECT_EQ(brain().ActiveVirtualCamera(), nullptr);
    ExpectNear(cameraPosition(), Vec3(1, 1, 1), 1e-6f);
    // Frames without a live camera came in between, so this is a cut, unlike the takeover from a
    // destroyed camera, where the next one was ready.
    MakeStatic("b", 10, Vec3(7, 7, 7), Vec3(0));
    Frames(1);
    EXPECT_FALSE(brain().IsBlending());
    ExpectNear(cameraPosition(), Vec3(7, 7, 7), 1e-6f);
}

TEST(VirtualCameraMath, DampFractionMatchesTheClosedForm) {
    const struct {
        float seconds, dt, expected;
    } cases[] = {
        {0.0f, 1.0f / 60, 1.0f},  // no damping: the whole way at once
        {1.0f, 1.0f, 0.99f},      // the damping time covers 99%
        {0.5f, 0.25f, 0.9f},      // half of it covers 90% (1 - sqrt(0.01))
        {2.0f, 0.0f, 0.0f},       // no time, no movement
        {1.0f, 1.0f / 60, 1.0f - std::pow(0.01f, 1.0f / 60)},
    };
    // The fraction is 1 - 0.01^(dt / seconds). For 0.5 s and a step of 0.25 s that is 1 - 0.01^0.5
    // = 0.9. A damping time of 0 cannot go through this division and has to give 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "damping " << c.seconds << " dt " << c.dt);
        EXPECT_NEAR(FramingTransposer::DampFraction(c.seconds, c.dt), c.expected, 1e-5f);
    }
    EXPECT_FLOAT_EQ(CameraBrain::EaseInOut(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(CameraBrain::EaseInOut(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(CameraBrain::EaseInOut(1.0f), 1.0f);
    // Input past the end is clamped: the bare polynomial 3t^2 - 2t^3 would give 12 - 16 = -4 at t
    // = 2.
    EXPECT_FLOAT_EQ(CameraBrain::EaseInOut(2.0f), 1.0f);
}

}  // namespace
}  // namespace horde
