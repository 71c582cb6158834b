/*
 * Checks the camera's conversions between world points, screen pixels and rays, and the choice of
 * the main camera. Pixels count from the bottom left of a screen that is 1080 by 1920 unless a
 * test changes it, and the z of a screen point is the depth in front of the camera in world units.
 * Some expected values are worked out by hand; others come from going there and back or from a
 * second route, such as the projection matrices. The later tests follow Camera::main() as cameras
 * are disabled, unflagged and destroyed.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/VecExpect.h"

namespace horde {
namespace {

using testing::ExpectNear;

class CameraTest : public testing::EngineFixture {
protected:
    // The camera belongs to its game object, so the returned pointer is good until that object is
    // destroyed. The main flag is left unset; tests that need it call SetIsMain themselves.
    Camera* MakeCamera(const char* name, Vec3 position, Vec3 euler, float fov = 60.0f) {
        GameObject* o = Make(name);
        o->transform().SetPosition(position);
        o->transform().SetEulerAngles(euler);
        auto* camera = o->AddComponent<Camera>();
        camera->SetFieldOfView(fov);
        return camera;
    }
};

struct Pose {
    const char* name;
    Vec3 position;
    Vec3 euler;
    float fov;
};
// The poses cover no rotation, tilt, a mix of all three angles and a view straight down, where
// forward is parallel to the world's up axis.
const Pose kPoses[] = {
    {"at origin looking +Z", {0, 0, 0}, {0, 0, 0}, 60},
    {"merge view tilted down", {0, 12, -8}, {55, 0, 0}, 40},
    {"turned and rolled", {3, 5, -2}, {20, 135, 10}, 75},
    {"looking straight down", {0, 30, 0}, {90, 0, 0}, 50},
};

TEST_F(CameraTest, KnownPointsLandOnHandComputedPixels) {
    // fov 90: at depth 10 the half height is 10 world units, the half width 10 * 1080 / 1920 = 5.625.
    Camera* camera = MakeCamera("cam", Vec3(0), Vec3(0), 90);
    ExpectNear(camera->WorldToScreenPoint(Vec3(0, 0, 10)), Vec3(540, 960, 10), 1e-3f);
    // The field of view is vertical, so this point is the top right corner: 5.625 / 5.625 and 10 /
    // 10 both give 1, and (1 + 1) * 0.5 scales to the full 1080 and 1920. In the next check y is
    // -5 / 10 = -0.5, which gives 0.25 * 1920 = 480.
    ExpectNear(camera->WorldToScreenPoint(Vec3(5.625f, 10, 10)), Vec3(1080, 1920, 10), 1e-2f);
    ExpectNear(camera->WorldToScreenPoint(Vec3(-5.625f, -5, 10)), Vec3(0, 480, 10), 1e-2f);

    // Turned to look along +X: camera right is world -Z.
    camera->transform().SetEulerAngles(Vec3(0, 90, 0));
    ExpectNear(camera->WorldToScreenPoint(Vec3(10, 0, 0)), Vec3(540, 960, 10), 1e-3f);
    // World z of -2 is 2 units to the right here: 2 / 5.625 is about 0.356, which puts x at about
    // 732.
    const float x = (2.0f / 5.625f + 1.0f) * 0.5f * 1080.0f;
    ExpectNear(camera->WorldToScreenPoint(Vec3(10, 0, -2)), Vec3(x, 960, 10), 1e-2f);
    // Behind the camera the depth is negative.
    EXPECT_LT(camera->WorldToScreenPoint(Vec3(-4, 0, 0)).z, 0.0f);
}

TEST_F(CameraTest, ScreenToWorldUndoesWorldToScreen) {
    const Vec3 points[] = {{0, 0, 5}, {1.5f, -2, 20}, {-7, 3, 40}, {0.25f, 0.5f, 1}};
    for (const Pose& pose : kPoses) {
        SCOPED_TRACE(pose.name);
        Camera* camera = MakeCamera(pose.name, pose.position, pose.euler, pose.fov);
        for (const Vec3& offset : points) {
            // Place the point in front of this camera so that every pose sees it.
            const Vec3 p = camera->transform().TransformPoint(offset);
            const Vec3 screen = camera->WorldToScreenPoint(p);
            // The tolerance grows with the depth because the same rounding error in pixels covers
            // more world distance further away: 0.002 at depth 1, 0.041 at depth 40.
            ExpectNear(camera->ScreenToWorldPoint(screen), p, 1e-3f * (1 + offset.z));
        }
        // And the other way round, from pixels.
        const Vec3 pixel(100, 1700, 12);
        ExpectNear(camera->WorldToScreenPoint(camera->ScreenToWorldPoint(pixel)), pixel, 1e-2f);
    }
}

TEST_F(CameraTest, RayFromScreenCentreRunsAlongForwardFromTheNearPlane) {
    for (const Pose& pose : kPoses) {
        SCOPED_TRACE(pose.name);
        Camera* camera = MakeCamera(pose.name, pose.position, pose.euler, pose.fov);
        // This is the centre pixel for the default screen size. There the near plane is met
        // exactly nearClipPlane() ahead; through other pixels the slanted ray has further to go.
        const Ray ray = camera->ScreenPointToRay(Vec2(540, 960));
        const Vec3 forward = camera->transform().forward();
        ExpectNear(ray.direction, forward, 1e-5f);
        ExpectNear(ray.origin, pose.position + forward * camera->nearClipPlane(), 1e-4f);
    }
}

TEST_F(CameraTest, RayThroughAPixelPassesThroughWhatProjectsThere) {
    Camera* camera = MakeCamera("cam", Vec3(2, 9, -6), Vec3(40, -15, 0), 55);
    const Vec3 p(4, 0.5f, 7);
    const Vec3 screen = camera->WorldToScreenPoint(p);
    const Ray ray = camera->ScreenPointToRay(Vec2(screen));
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-6f);
    // With a unit direction, this dot product is the distance along the ray to the point nearest
    // p. GetPoint at that distance equals p just when the ray really passes through it.
    const float along = glm::dot(p - ray.origin, ray.direction);
    EXPECT_GT(along, 0.0f);
    ExpectNear(ray.GetPoint(along), p, 1e-3f);
}

// Repeats the projection by hand from the two matrices, so that drawing and picking cannot drift
// apart.
TEST_F(CameraTest, RendererMatricesProjectWhereWorldToScreenSays) {
    Camera* camera = MakeCamera("cam", Vec3(1, 7, -9), Vec3(35, 20, 0), 65);
    const Vec3 points[] = {{0, 0, 0}, {3, 1, 4}, {-2, 0, 10}};
    for (const Vec3& p : points) {
        const Vec4 clip = camera->projectionMatrix() * camera->worldToCameraMatrix() * Vec4(p, 1);
        // The divide by w brings visible points into -1 to 1, and the next line maps that range to
        // 0 to 1080 and 0 to 1920.
        const Vec2 ndc = Vec2(clip) / clip.w;
        const Vec2 pixels = (ndc + Vec2(1)) * 0.5f * Vec2(1080, 1920);
        const Vec3 expected = camera->WorldToScreenPoint(p);
        EXPECT_NEAR(pixels.x, expected.x, 1e-2f);
        EXPECT_NEAR(pixels.y, expected.y, 1e-2f);
        // Eye-space depth is the distance in front of the camera.
        EXPECT_NEAR(clip.w, expected.z, 1e-3f);
    }
}

TEST_F(CameraTest, ScreenSizeDrivesPixelsAndAspect) {
    Camera* camera = MakeCamera("cam", Vec3(0), Vec3(0), 90);
    EXPECT_EQ(camera->pixelWidth(), 1080);
    EXPECT_EQ(camera->pixelHeight(), 1920);
    // The camera already exists at this point, so it has to pick up the new size and aspect
    // without being told.
    Screen::SetResolution(1920, 1080);
    ExpectNear(camera->WorldToScreenPoint(Vec3(0, 0, 10)), Vec3(960, 540, 10), 1e-3f);
    // Landscape: at depth 10 the half width is 10 * 1920 / 1080.
    const float halfWidth = 10.0f * 1920.0f / 1080.0f;
    ExpectNear(camera->WorldToScreenPoint(Vec3(halfWidth, 0, 10)), Vec3(1920, 540, 10), 1e-2f);
}

TEST_F(CameraTest, ScreenResetsToTheDesignSizeForTheNextEngine) {
    Screen::SetResolution(640, 480);
    RestartEngine();
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
}

// The steps build on each other. The main camera is cached and kept while it is enabled, active
// and flagged; a new one is looked for when it stops being so.
TEST_F(CameraTest, MainIsTheEnabledFlaggedCameraAndFollowsItsLife) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* side = MakeCamera("side", Vec3(0), Vec3(0));
    EXPECT_EQ(Camera::main(), nullptr) << "a camera without the main flag is never main";

    Camera* first = MakeCamera("first", Vec3(0), Vec3(0));
    first->SetIsMain(true);
    Camera* second = MakeCamera("second", Vec3(0), Vec3(0));
    second->SetIsMain(true);
    EXPECT_EQ(Camera::main(), first);

    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    first->SetEnabled(true);
    EXPECT_EQ(Camera::main(), second) << "the cached main camera stays while it is valid";

    second->SetIsMain(false);
    // Clearing the flag of the cached camera is enough to drop it, and first is again enabled and
    // flagged.
    EXPECT_EQ(Camera::main(), first);

    first->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    first->gameObject().SetActive(true);
    DestroyImmediate(&first->gameObject());
    // With first destroyed, the two cameras left are both unflagged, so the result is null and not
    // a pointer to the dead one.
    EXPECT_EQ(Camera::main(), nullptr);
    side->SetIsMain(true);
    EXPECT_EQ(Camera::main(), side);
}

TEST_F(CameraTest, MainCameraDestroyedAtEndOfFrameIsReplaced) {
    Camera* a = MakeCamera("a", Vec3(0), Vec3(0));
    a->SetIsMain(true);
    EXPECT_EQ(Camera::main(), a);
    // Destroy waits for the end of the frame, unlike DestroyImmediate above, so the flagged camera
    // b has to wait until a is gone.
    Destroy(&a->gameObject());
    Camera* b = MakeCamera("b", Vec3(0), Vec3(0));
    b->SetIsMain(true);
    EXPECT_EQ(Camera::main(), a) << "still there until the frame ends";
    Frames(1);
    EXPECT_EQ(Camera::main(), b);
}

TEST_F(CameraTest, OutOfRangeLensValuesAreKeptUsable) {
    Camera* camera = MakeCamera("cam", Vec3(0), Vec3(0));
    camera->SetFieldOfView(0);
    EXPECT_GT(camera->fieldOfView(), 0.0f);
    // Comparisons with NaN are false, so the check below also fails if the NaN was stored.
    camera->SetFieldOfView(std::nanf(""));
    EXPECT_GT(camera->fieldOfView(), 0.0f);
    camera->SetClipPlanes(-1, -5);
    EXPECT_GT(camera->nearClipPlane(), 0.0f);
    EXPECT_GT(camera->farClipPlane(), camera->nearClipPlane());
    // A point on the camera plane must not turn into NaN.
    const Vec3 s = camera->WorldToScreenPoint(Vec3(1, 0, 0));
    // The point has depth 0, where a plain perspective divide would be a division by zero.
    EXPECT_FALSE(std::isnan(s.x) || std::isnan(s.y));
}

}  // namespace
}  // namespace horde
